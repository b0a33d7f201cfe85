// Labels: plain text over the parent's background, the buddy of the control they name.
#include "forms/qt/widget.h"

#include <QFontMetrics>
#include <QLabel>

namespace forms::qt {

namespace {

class LabelImpl final : public QtWidget<backend::LabelImpl, QLabel> {
public:
    explicit LabelImpl(TLabel& label) : QtWidget(label, new QLabel, false) {
        widget_->setTextFormat(Qt::PlainText);
        widget_->setAttribute(Qt::WA_TranslucentBackground);
        widget_->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop);
    }
    void SetText(const std::string& text) override { widget_->setText(ToQString(text)); }
    std::string Text() const override { return ToStd(widget_->text()); }
    TSize TextSize() const override {
        const QFontMetrics fm(widget_->font());
        const QString t = widget_->text();
        return {fm.horizontalAdvance(t), fm.height()};
    }
    void SetAlignment(TAlignment a) override {
        const Qt::Alignment h = a == TAlignment::taCenter         ? Qt::AlignHCenter
                                : a == TAlignment::taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
        widget_->setAlignment(Qt::AlignAbsolute | h | Qt::AlignTop);
    }
    void SetTransparent(bool) override {} // a label always shows its parent's background
    // Qt's buddy is what its accessibility reads: the edit's name and the label-for relation.
    void SetFocusControl(backend::WidgetImpl* control) override {
        widget_->setBuddy(WidgetOf(control));
    }
};

} // namespace
} // namespace forms::qt

namespace forms::backend {

std::unique_ptr<LabelImpl> CreateLabel(TLabel& label) {
    return std::make_unique<qt::LabelImpl>(label);
}

} // namespace forms::backend
