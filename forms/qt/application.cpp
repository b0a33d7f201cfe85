#include "forms/qt/convert.h"
#include "forms/qt/widget.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTextDocument>
#include <algorithm>
#include <canberra.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <qpa/qplatformnativeinterface.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace forms::qt {

int g_beeps = 0;

namespace {

// The loop never lets an exception through: whatever escapes an event's handling is reported.
class QtApp final : public QApplication {
public:
    QtApp(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            backend::Dispatch::Guard([] { throw; });
            return false;
        }
    }
};

class ReportBox final : public QMessageBox {
public:
    QPointer<QWidget> opener;

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e); // sizes the box
        ShowTitle(this);
        // Centred over the window it reports for, as the platform's message box is: placed by
        // its size here, and by its frame once the window manager has framed it.
        if (opener != nullptr && !e->spontaneous()) {
            Centre(size());
        }
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && !framed_ && opener != nullptr) {
            framed_ = true;
            if (frameGeometry().size() != size()) {
                Centre(frameGeometry().size());
            }
        }
        return QMessageBox::event(e);
    }

private:
    void Centre(QSize frame) {
        const QPoint c = opener->frameGeometry().center();
        move(c.x() - frame.width() / 2, c.y() - frame.height() / 2);
    }
    bool framed_ = false;
};

// Log-off sends SIGTERM or SIGHUP, a terminal SIGINT. Before the loop first runs nothing could
// serve a request to end (the start may be waiting on the toolkit), so the start stops there;
// while it runs, the request ends the loop cleanly, the windows destroyed first; once it has
// ended the program is ending anyway. The handler never blocks: a full pair already holds a
// request, and one pending request is enough.
enum SignalPhase : int { kStarting, kRunning, kEnded };
volatile std::sig_atomic_t g_signal_phase = kStarting;
// The pair lives as long as the process, so the handler never writes to a descriptor reused.
int g_signal_pair[2] = {-1, -1};
char g_stopped_line[256];
std::size_t g_stopped_length = 0;
// Standard error as the user has it, also while the toolkit's words are kept aside.
volatile std::sig_atomic_t g_error_fd = STDERR_FILENO;

void OnSessionSignal(int) {
    const int saved = errno;
    if (g_signal_phase == kStarting) {
        [[maybe_unused]] const ssize_t n = ::write(g_error_fd, g_stopped_line, g_stopped_length);
        ::_exit(1);
    }
    if (g_signal_phase == kRunning && g_signal_pair[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n =
            ::send(g_signal_pair[1], &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    errno = saved;
}

void CatchSessionSignals(const std::string& title) {
    const std::string line = title + ": stopped by a signal while starting\n";
    g_stopped_length = std::min(line.size(), sizeof g_stopped_line);
    std::memcpy(g_stopped_line, line.data(), g_stopped_length);
    g_signal_phase = kStarting;
    struct sigaction action {};
    action.sa_handler = OnSessionSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction before {};
        // One ignored from the start stays so (nohup, a background job's SIGINT).
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            ::sigaction(sig, &action, nullptr);
        }
    }
}

// Decoded when the window system first asks for a picture of it: a large PNG costs a good part
// of the start-up, and the offscreen platform never asks.
class LazyIcon final : public QIconEngine {
public:
    explicit LazyIcon(QByteArray data) : data_(std::move(data)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    // Setting the icon asks this; answering it must not decode the picture.
    bool isNull() override { return data_.isEmpty(); }
    QIconEngine* clone() const override { return new LazyIcon(*this); }

private:
    const QIcon& Icon() {
        if (!decoded_) {
            decoded_ = true;
            QImage img;
            if (img.loadFromData(data_, "PNG")) {
                // X11 carries a window's icon in one property of all its sizes, and a property
                // of over 256 kB is refused without a word: a 256 px picture alone is too much.
                // So the icon comes in the sizes panels and switchers show, none above 128 px.
                for (const int size : {16, 24, 32, 48, 64, 128}) {
                    if (size <= std::max(img.width(), img.height())) {
                        icon_.addPixmap(QPixmap::fromImage(
                            img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                    }
                }
                if (icon_.isNull()) {
                    icon_ = QIcon(QPixmap::fromImage(img));
                }
            }
        }
        return icon_;
    }

    QByteArray data_;
    QIcon icon_;
    bool decoded_ = false;
};

// A plain label lays its text out in the direction of the text's first letter and has no setting
// for it; with a text document behind it (selectable text) the document's default direction holds.
void SetTextDirection(QMessageBox& box, Qt::LayoutDirection direction) {
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    if (label == nullptr) {
        return;
    }
    label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
    if (auto* document = label->findChild<QTextDocument*>()) {
        QTextOption option = document->defaultTextOption();
        option.setTextDirection(direction);
        document->setDefaultTextOption(option);
    }
}

bool IsSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Whether the sound library has anything to play on: a sound server's socket, a playback device
// of the kernel's, or an ALSA configuration that may name another. Without any, ALSA would say so
// in lines of its own on standard error at the first beep.
bool SoundOutputPresent() {
    if (const char* server = std::getenv("PULSE_SERVER"); server != nullptr && *server != '\0') {
        return true;
    }
    std::vector<std::string> runtimes;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        runtimes.emplace_back(runtime);
    }
    runtimes.push_back("/run/user/" + std::to_string(::getuid()));
    for (const std::string& dir : runtimes) {
        if (IsSocket(dir + "/pulse/native") || IsSocket(dir + "/pipewire-0")) {
            return true;
        }
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') {
            return true;
        }
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::exists("/etc/asound.conf", ec) ||
           (home != nullptr && std::filesystem::exists(std::string(home) + "/.asoundrc", ec));
}

// The sound theme's bell through libcanberra, loaded at the first beep: most runs never beep,
// and the library with its dependencies is a measurable part of the start-up.
class Bell {
public:
    ~Bell() {
        if (context_ != nullptr) {
            destroy_(context_);
        }
        if (library_ != nullptr) {
            ::dlclose(library_);
        }
    }
    // False when there is no sound device, library, theme or server.
    bool Play() {
        if (!tried_) {
            tried_ = true;
            Open();
        }
        if (context_ != nullptr &&
            play_(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Input refused",
                  nullptr) == CA_SUCCESS) {
            return true;
        }
        if (context_ != nullptr) {
            destroy_(context_);
            context_ = nullptr;
        }
        return false;
    }

private:
    void Open() {
        if (!SoundOutputPresent()) {
            return;
        }
        library_ = ::dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (library_ == nullptr) {
            return;
        }
        auto* create =
            reinterpret_cast<decltype(&ca_context_create)>(::dlsym(library_, "ca_context_create"));
        play_ = reinterpret_cast<decltype(&ca_context_play)>(::dlsym(library_, "ca_context_play"));
        destroy_ = reinterpret_cast<decltype(&ca_context_destroy)>(
            ::dlsym(library_, "ca_context_destroy"));
        if (create == nullptr || play_ == nullptr || destroy_ == nullptr ||
            create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
        }
    }

    void* library_ = nullptr;
    ca_context* context_ = nullptr;
    decltype(&ca_context_play) play_ = nullptr;
    decltype(&ca_context_destroy) destroy_ = nullptr;
    bool tried_ = false;
};

// The X11 display named on the command line (-display), which the toolkit takes over DISPLAY.
std::string g_display_option;

// What the toolkit tried to show the windows on, named for the report.
std::string DisplayOf(const std::string& platform, bool installed) {
    const auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v != nullptr ? v : "";
    };
    if (platform == "xcb") {
        const std::string display = !g_display_option.empty() ? g_display_option : env("DISPLAY");
        return "X11 display " + (display.empty() ? std::string("(DISPLAY is not set)") : display);
    }
    if (platform.rfind("wayland", 0) == 0) {
        const std::string display = env("WAYLAND_DISPLAY");
        // Without a runtime folder libwayland cannot find a display named by its socket's name.
        const bool noRuntime = env("XDG_RUNTIME_DIR").empty() && display.find('/') != 0;
        return "Wayland display " + (display.empty() ? std::string("wayland-0") : display) +
               (!installed  ? " (no Wayland support is installed)"
                : noRuntime ? " (XDG_RUNTIME_DIR is not set)"
                            : "");
    }
    return "window system '" + platform + "'" + (installed ? "" : " (not available)");
}

// Whether the address space is nearly used up (a limit such as ulimit -v): a library needs room
// for its segments, and where this much cannot be had, that is why one did not load.
bool AddressSpaceShort() {
    constexpr std::size_t room = std::size_t(64) << 20;
    void* p = ::mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        return true;
    }
    ::munmap(p, room);
    return false;
}

// The toolkit names each platform it tries in its messages; where it named none, the choice of
// the environment, or its default.
std::string CannotConnect(const std::vector<QString>& messages) {
    static const QRegularExpression tried(R"re(platform plugin "([^"]+)")re");
    std::string displays;
    bool unloadable = false; // found, and it would not load
    const auto add = [&](const std::string& platform, bool installed) {
        displays += (displays.empty() ? "" : ", nor the ") + DisplayOf(platform, installed);
    };
    for (const QString& m : messages) {
        const QRegularExpressionMatch match = tried.match(m);
        if (match.hasMatch()) {
            add(match.captured(1).toStdString(), !m.contains("Could not find"));
            unloadable = unloadable || m.contains("even though it was found");
        }
    }
    if (displays.empty()) {
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        const QString platforms = chosen != nullptr && *chosen != '\0' ? chosen : "xcb";
        for (const QString& p : platforms.split(';', Qt::SkipEmptyParts)) {
            add(p.section(':', 0, 0).toStdString(), true); // "xcb:option=value"
        }
    }
    if (unloadable && AddressSpaceShort()) {
        return "out of memory: cannot load the window system's library for the " + displays;
    }
    return "cannot open the " + displays;
}

// "QThread::start: Thread creation error (Resource temporarily unavailable)": the toolkit goes on
// without the thread and may then wait for it for ever (its bus connection does).
bool ThreadFailed(const QString& text, std::string& reason) {
    if (!text.startsWith("QThread::start: Thread creation error")) {
        return false;
    }
    const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
    reason = "cannot start a thread";
    if (open >= 0 && close > open) {
        reason += " (" + text.mid(open + 1, close - open - 1).toStdString() + ")";
    }
    reason += ": too little memory, or too many threads";
    return true;
}

// While the toolkit connects, what its libraries write to standard error themselves (libwayland
// says why it cannot connect) is kept aside: a start that fails has the program's one line
// instead, one that works gets it as it came.
struct HeldError {
    int saved = -1, kept = -1;
    void Start() {
        std::fflush(stderr);
        kept = ::memfd_create("held-stderr", MFD_CLOEXEC);
        saved = kept >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
        if (saved < 0 || ::dup2(kept, STDERR_FILENO) < 0) {
            Drop();
            return;
        }
        g_error_fd = saved;
    }
    // Standard error back where it was; `replay` copies what was kept to it.
    void Stop(bool replay) {
        if (saved < 0) {
            return;
        }
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        g_error_fd = STDERR_FILENO;
        if (replay && ::lseek(kept, 0, SEEK_SET) == 0) {
            char buffer[4096];
            for (ssize_t n; (n = ::read(kept, buffer, sizeof buffer)) > 0;) {
                [[maybe_unused]] const ssize_t w = ::write(STDERR_FILENO, buffer, std::size_t(n));
            }
        }
        Drop();
    }
    void Drop() {
        for (int* fd : {&saved, &kept}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }
};
HeldError g_held_error;

// The toolkit ends the process with an abort when it cannot reach the window system: while the
// application object is made, its messages are held, and its fatal one becomes the program's
// own start-up failure. A start that works gets the held messages as they would have come.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};
QtMessageHandler g_previous_handler = nullptr;
std::vector<HeldMessage>* g_held = nullptr;
std::string g_title;

// Ends the start (or the run) with the program's one line, from inside the toolkit: nothing of
// it can be unwound.
[[noreturn]] void StopStart(const std::string& reason) {
    g_held_error.Stop(false);
    std::fflush(nullptr);
    std::fprintf(stderr, "%s: %s\n", g_title.c_str(), reason.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previous_handler != nullptr) {
        g_previous_handler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

// Whether the toolkit's X11 connection has failed (the server gone). What the toolkit says from
// then on (a request refused, a shared-memory segment not made, the broken connection itself) is
// about that, which the program's one line says.
bool X11ConnectionBroken() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    using HasError = int (*)(xcb_connection_t*);
    static const HasError hasError = [] {
        void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD); // loaded with the plugin
        return xcb != nullptr ? reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"))
                              : nullptr;
    }();
    return hasError != nullptr && hasError(x11->connection()) != 0;
}

// The toolkit's messages once it runs. Without XDG_RUNTIME_DIR it says where it put its runtime
// folder instead, which nothing of ours uses: no line for it.
void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (std::string reason; ThreadFailed(text, reason)) {
        StopStart(reason);
    }
    if (text.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) {
        return;
    }
    // Once the connection is broken the toolkit's next step is exit(1), whose static destructors
    // would take its objects down around windows that are still up; the program ends here
    // instead, with its own line.
    if (text.startsWith("The X11 connection broke") || X11ConnectionBroken()) {
        StopStart("lost the " + DisplayOf("xcb", true));
    }
    PassOn(type, context, text);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (std::string reason; ThreadFailed(text, reason)) {
        StopStart(reason);
    }
    if (type == QtFatalMsg) {
        std::vector<QString> texts;
        for (const HeldMessage& m : *g_held) {
            texts.push_back(m.text);
        }
        StopStart(CannotConnect(texts));
    }
    const auto str = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    g_held->push_back({type, str(context.file), str(context.function), str(context.category),
                       context.line, text});
}

// Without a session bus, libdbus would start one for the toolkit (dbus-launch and a dbus-daemon,
// which outlive the program): the program goes without. A bus it names, or the session's own at
// its standard place, is used as before: screen readers reach the program through it.
void NoBusOfItsOwn() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
        return;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        struct stat st {};
        if (::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            return;
        }
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

std::unique_ptr<QtApp> ConnectToWindowSystem(const std::string& title,
                                             const std::vector<std::string>& options) {
    NoBusOfItsOwn();
    // The window system's instance name (WM_CLASS) is the program's; the toolkit's options from
    // the command line follow it. The toolkit keeps pointers into these for its lifetime.
    static std::vector<std::string> words;
    static std::vector<char*> argv;
    static int argc = 0;
    words.assign(1, backend::ExecutableTitle());
    words.insert(words.end(), options.begin(), options.end());
    argv.clear();
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    g_display_option.clear();
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] == "-display" || words[i] == "--display") {
            g_display_option = words[i + 1];
        }
    }
    std::vector<HeldMessage> held;
    g_held = &held;
    g_title = title;
    g_previous_handler = qInstallMessageHandler(HoldMessage);
    g_held_error.Start();
    auto app = std::make_unique<QtApp>(argc, argv.data());
    g_held_error.Stop(true);
    qInstallMessageHandler(OnMessage);
    g_held = nullptr;
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(),
                                         m.category.c_str());
        OnMessage(m.type, context, m.text);
    }
    return app;
}

// Works round Qt 6.4's Wayland reader, which stopped just after a dispatch leaves a read open.
void SettleWaylandReading() {
    if (!QGuiApplication::platformName().startsWith("wayland")) {
        return;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* display =
        native != nullptr ? native->nativeResourceForIntegration("wl_display") : nullptr;
    // The plugin's own copy of libwayland, already loaded: the program needs none of its own.
    void* library = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (display == nullptr || library == nullptr) {
        if (library != nullptr) {
            ::dlclose(library);
        }
        return;
    }
    using RoundTrip = int (*)(void*);
    if (auto* roundTrip = reinterpret_cast<RoundTrip>(::dlsym(library, "wl_display_roundtrip"))) {
        roundTrip(display);
    }
    ::dlclose(library);
}

class ApplicationImpl final : public backend::ApplicationImpl {
public:
    explicit ApplicationImpl(TApplication& app) {
        CatchSessionSignals(app.Title());
        app_ = ConnectToWindowSystem(app.Title(), app.ToolkitArguments());
        app_->setQuitOnLastWindowClosed(false);
        if (QStyle* fusion = QStyleFactory::create("Fusion")) {
            QApplication::setStyle(fusion);
        }
        RegisterFonts();
        // What no description gives a font (the toolkit's own dialogs, and an edit's first
        // layout, made before its font is read) is in the forms' default font, as a Windows
        // program's dialogs are in its dialog font: no face is loaded that is never drawn.
        QApplication::setFont(ToQFont(TFont()));
        WatchSessionEnd();
    }
    ~ApplicationImpl() override {
        g_signal_phase = kEnded;
        notifier_.reset();
        SettleWaylandReading(); // the forms are gone: nothing dispatches after it
        app_.reset();
    }

    void Run() override {
        g_signal_phase = kRunning;
        if (!quit_) {
            QApplication::exec();
        }
    }
    void Quit() override {
        quit_ = true;
        QCoreApplication::exit(0);
    }
    void ProcessMessages() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    TModalResult ShowMessageBox(const std::string& text, const std::string& caption,
                                TMsgBoxFlags flags, bool rightToLeft) override {
        ReportBox box;
        MarkMessageBox(&box);
        const QPointer<QWidget> opener = OpenerOf(nullptr);
        BelongTo(&box, opener);
        box.opener = opener;
        box.setWindowTitle(ToQString(caption));
        box.setText(ToQString(text));
        box.setTextFormat(Qt::PlainText);
        SetTextDirection(box, rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        box.setAccessibleDescription(ToQString(text)); // read with the window's name
        const unsigned icon = flags & 0xF0;
        box.setIcon(icon == mbIconStop          ? QMessageBox::Critical
                    : icon == mbIconQuestion    ? QMessageBox::Question
                    : icon == mbIconWarning     ? QMessageBox::Warning
                    : icon == mbIconInformation ? QMessageBox::Information
                                                : QMessageBox::NoIcon);
        const unsigned buttons = flags & 0x0F;
        if (buttons == mbOkCancel) {
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        } else if (buttons == mbYesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        for (QAbstractButton* b : box.buttons()) {
            b->setIcon(QIcon()); // plain buttons, as the skinned windows have
        }
        box.setWindowModality(Qt::ApplicationModal);
        const int r = box.exec();
        ReactivateOpener(opener, &box);
        switch (r) {
        case QMessageBox::Cancel:
            return mrCancel;
        case QMessageBox::Yes:
            return mrYes;
        case QMessageBox::No:
            return mrNo;
        default:
            return mrOk;
        }
    }

    void SetClipboardText(const std::string& text) override {
        QGuiApplication::clipboard()->setText(ToQString(text));
    }

    void Beep() override {
        ++g_beeps;
        if (std::getenv("FORMS_SILENT") != nullptr) {
            return;
        }
        if (bell_.Play()) {
            return;
        }
        // No sound device, theme or server: the display's bell.
        QApplication::beep();
    }

    void SetTitle(const std::string& title) override {
        QCoreApplication::setApplicationName(ToQString(title));
        // The toolkit appends it to every window's title, which is isolated alike.
        QGuiApplication::setApplicationDisplayName(Isolated(ToQString(title)));
    }
    void SetDesktopName(const std::string& name) override {
        QGuiApplication::setDesktopFileName(ToQString(name));
    }
    // A window system asks for the icon's pictures as soon as a window has one (X11 puts them on
    // every window): it is given once the first window has been painted, so that the window shows
    // first.
    void SetIcon(std::span<const std::uint8_t> image) override {
        QByteArray data(reinterpret_cast<const char*>(image.data()),
                        static_cast<qsizetype>(image.size()));
        if (painted_) {
            QApplication::setWindowIcon(QIcon(new LazyIcon(std::move(data))));
        } else if (icon_.isEmpty()) {
            icon_ = std::move(data);
            app_->installEventFilter(&first_paint_);
        } else {
            icon_ = std::move(data);
        }
    }
    TRect ScreenBounds() const override {
        QScreen* s = QGuiApplication::primaryScreen();
        return s != nullptr ? ToTRect(s->geometry()) : TRect{0, 0, 800, 600};
    }
    TRect WorkArea() const override {
        QScreen* s = QGuiApplication::primaryScreen();
        return s != nullptr ? ToTRect(s->availableGeometry()) : TRect{0, 0, 800, 600};
    }
    bool HasDisplay() const override {
        const QString p = QGuiApplication::platformName();
        return p != "offscreen" && p != "minimal";
    }

private:
    // The requests of the session-end signals reach the loop through the pair.
    void WatchSessionEnd() {
        if (g_signal_pair[0] < 0 &&
            ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_pair) !=
                0) {
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(g_signal_pair[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
            char bytes[256];
            while (::read(g_signal_pair[0], bytes, sizeof bytes) > 0) {
            }
            Application->Terminate();
        });
    }

    std::unique_ptr<QtApp> app_;
    std::unique_ptr<QSocketNotifier> notifier_;
    Bell bell_;
    QByteArray icon_; // until the first paint
    bool painted_ = false;
    class FirstPaint final : public QObject {
    public:
        explicit FirstPaint(ApplicationImpl& app) : app_(app) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                QCoreApplication::instance()->removeEventFilter(this);
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        app_.painted_ = true;
                        QApplication::setWindowIcon(QIcon(new LazyIcon(std::move(app_.icon_))));
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }

    private:
        ApplicationImpl& app_;
    } first_paint_{*this};
    bool quit_ = false;
};

} // namespace
} // namespace forms::qt

namespace forms::backend {

std::unique_ptr<ApplicationImpl> CreateApplication(TApplication& app) {
    return std::make_unique<qt::ApplicationImpl>(app);
}

// The palette's roles that stand for each system colour; the desktop's background (1) has none.
std::uint32_t SystemColorRGB(int index) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr || index == 1) {
        return ClassicSystemColorRGB(index);
    }
    struct Role {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    using P = QPalette;
    static constexpr Role kRoles[] = {
        {P::Active, P::Mid},
        {P::Active, P::Dark},
        {P::Active, P::Highlight},
        {P::Inactive, P::Mid},
        {P::Active, P::Window},
        {P::Active, P::Base},
        {P::Active, P::Dark},
        {P::Active, P::WindowText},
        {P::Active, P::Text},
        {P::Active, P::HighlightedText},
        {P::Active, P::Window},
        {P::Inactive, P::Window},
        {P::Active, P::Dark},
        {P::Active, P::Highlight},
        {P::Active, P::HighlightedText},
        {P::Active, P::Button},
        {P::Active, P::Dark},
        {P::Disabled, P::Text},
        {P::Active, P::ButtonText},
        {P::Disabled, P::WindowText},
        {P::Active, P::Light},
    };
    if (index < 0 || std::size_t(index) >= std::size(kRoles)) {
        return ClassicSystemColorRGB(index);
    }
    const QColor c = QGuiApplication::palette().color(kRoles[index].group, kRoles[index].role);
    return (std::uint32_t(c.red()) << 16) | (std::uint32_t(c.green()) << 8) |
           std::uint32_t(c.blue());
}

// A program here always has the standard streams it was started with.
TAnswerStreams AnswerStreams() {
    return {stdout, stderr};
}

// Those QGuiApplication, QApplication and the X11 plugin read (and take off the command line);
// "--name" is read as "-name".
std::span<const TToolkitOption> ToolkitOptions() {
    static constexpr TToolkitOption options[] = {
        {"-display", true, "the X11 display to show the window on (instead of DISPLAY)"},
        {"-platform", true, "the window system's plugin: xcb, wayland, offscreen..."},
        {"-platformpluginpath", true, {}},
        {"-platformtheme", true, {}},
        {"-plugin", true, {}},
        {"-qwindowgeometry", true, {}},
        {"-qwindowtitle", true, {}},
        {"-qwindowicon", true, {}},
        {"-geometry", true, {}},
        {"-title", true, {}},
        {"-icon", true, {}},
        {"-name", true, {}},
        {"-visual", true, {}},
        {"-style", true, {}},
        {"-stylesheet", true, {}},
        {"-session", true, {}},
        {"-qmljsdebugger", true, {}},
        {"-reverse", false, {}},
        {"-widgetcount", false, {}},
        {"-nograb", false, {}},
        {"-dograb", false, {}},
        {"-sync", false, {}},
    };
    return options;
}

std::string ExecutableTitle() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        return "application";
    }
    return exe.stem().string();
}

// Resources are compiled in as registered bytes here; the executable holds no others.
std::span<const std::uint8_t> NativeResource(std::string_view) {
    return {};
}

} // namespace forms::backend
