/*
 * Turns parsed form values into setter arguments, looks names up in the class tables, and keeps
 * the ownership tree of components. The setters in those tables call the converters, which throw
 * on a bad value, while the lookups return null for an unknown name. Tables link to their parent's
 * table, so a search starts at the object's own class and climbs towards TObject. Components are
 * held together by two sets of links that their destructor unwinds: owner to owned, and the mutual
 * free-notification links. A process-wide map adds lookup of classes by name.
 */
#include "forms/classes.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <mutex>
#include <string>

namespace forms {

namespace convert {
namespace {
[[noreturn]] void Mismatch(const formtext::Value& v, std::string_view expected) {
    throw std::invalid_argument("expected " + std::string(expected) + ", found " +
                                std::string(formtext::KindName(v.kind)));
}
} // namespace

// The range must itself lie within int, since the final cast relies on the check against min and
// max to lose nothing. Both limits are accepted values.
int Integer(const formtext::Value& v, std::int64_t min, std::int64_t max) {
    if (v.kind != formtext::Value::Kind::Integer) {
        Mismatch(v, "an integer");
    }
    if (v.integer < min || v.integer > max) {
        throw std::invalid_argument("integer " + std::to_string(v.integer) + " out of range");
    }
    return static_cast<int>(v.integer);
}

template <> int From<int>(const formtext::Value& v) {
    return Integer(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

template <> bool From<bool>(const formtext::Value& v) {
    if (!v.IsBoolean()) {
        Mismatch(v, "True or False");
    }
    return v.AsBoolean();
}

template <> std::string From<std::string>(const formtext::Value& v) {
    if (v.kind != formtext::Value::Kind::String) {
        Mismatch(v, "a string");
    }
    return v.text;
}

template <> std::vector<std::uint8_t> From<std::vector<std::uint8_t>>(const formtext::Value& v) {
    if (v.kind != formtext::Value::Kind::Binary) {
        Mismatch(v, "binary data");
    }
    return v.bytes;
}

TColor Color(const formtext::Value& v) {
    if (v.kind == formtext::Value::Kind::Integer) {
        // The range spans signed and unsigned 32-bit numbers, so one bit pattern may be written
        // either way: -1 and 4294967295 both become 0xFFFFFFFF before the cast to TColor.
        if (v.integer < std::numeric_limits<std::int32_t>::min() ||
            v.integer > std::numeric_limits<std::uint32_t>::max()) {
            throw std::invalid_argument("colour " + std::to_string(v.integer) + " out of range");
        }
        return static_cast<TColor>(static_cast<std::uint32_t>(v.integer));
    }
    TColor c = clBlack;
    if (v.kind != formtext::Value::Kind::Identifier) {
        Mismatch(v, "a colour");
    }
    if (!IdentToColor(v.text, c)) {
        BadIdent("colour", v.text);
    }
    return c;
}

// The view points into v's own text, so it must not outlive v. The views from SetNames depend on v
// in the same way.
std::string_view Ident(const formtext::Value& v) {
    if (v.kind != formtext::Value::Kind::Identifier) {
        Mismatch(v, "an identifier");
    }
    return v.text;
}

std::vector<std::string_view> SetNames(const formtext::Value& v) {
    if (v.kind != formtext::Value::Kind::Set) {
        Mismatch(v, "a set");
    }
    return {v.names.begin(), v.names.end()};
}

void BadIdent(std::string_view what, std::string_view name) {
    throw std::invalid_argument("unknown " + std::string(what) + " '" + std::string(name) + "'");
}
} // namespace convert

// Compares table addresses, not names, which works because StaticClassInfo returns the same static
// object on each call. A class counts as inheriting from itself.
bool ClassInfo::InheritsFrom(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c != nullptr; c = c->parent) {
        if (c == &other) {
            return true;
        }
    }
    return false;
}

// The nearest class wins: a property declared again in a derived class hides its ancestor's. Names
// must match exactly, including case, unlike in FindComponent.
const PropertyInfo* ClassInfo::FindProperty(std::string_view n) const {
    for (const ClassInfo* c = this; c != nullptr; c = c->parent) {
        for (const PropertyInfo& p : c->properties) {
            if (p.name == n) {
                return &p;
            }
        }
    }
    return nullptr;
}

const FieldInfo* ClassInfo::FindField(std::string_view n) const {
    for (const ClassInfo* c = this; c != nullptr; c = c->parent) {
        for (const FieldInfo& f : c->fields) {
            if (f.name == n) {
                return &f;
            }
        }
    }
    return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view n) const {
    for (const ClassInfo* c = this; c != nullptr; c = c->parent) {
        for (const MethodInfo& m : c->methods) {
            if (m.name == n) {
                return &m;
            }
        }
    }
    return nullptr;
}

// Matches the type of a field, not the field's own name, so a class used by a published field can
// be found without being registered.
const ClassInfo* ClassInfo::FindFieldClass(std::string_view className) const {
    for (const ClassInfo* c = this; c != nullptr; c = c->parent) {
        for (const FieldInfo& f : c->fields) {
            if (f.fieldClass != nullptr && f.fieldClass->name == className) {
                return f.fieldClass;
            }
        }
    }
    return nullptr;
}

const ClassInfo& TObject::StaticClassInfo() {
    // The parent stays null here, which is what ends the walks up the class chain. Being a
    // function-local static, the table is built on first use, so a derived table can ask for its
    // parent's address at any time.
    static const ClassInfo info = [] {
        ClassInfo i;
        i.name = "TObject";
        return i;
    }();
    return info;
}

std::string_view TObject::ClassName() const {
    return ClassType().name;
}

const ClassInfo& TPersistent::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TPersistent>("TPersistent", &TObject::StaticClassInfo()).Build();
    return info;
}

const ClassInfo& TCollectionItem::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TCollectionItem>("TCollectionItem", &TPersistent::StaticClassInfo()).Build();
    return info;
}

// Searches by address on each call instead of storing a position, so the cost grows with the
// collection. An item outside a collection gives -1.
int TCollectionItem::Index() const {
    if (collection_ == nullptr) {
        return -1;
    }
    for (int i = 0; i < collection_->Count(); ++i) {
        if (&(*collection_)[i] == this) {
            return i;
        }
    }
    return -1;
}

const ClassInfo& TCollection::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TCollection>("TCollection", &TPersistent::StaticClassInfo()).Build();
    return info;
}

TCollection::~TCollection() = default;

TCollectionItem& TCollection::Add() {
    items_.push_back(CreateItem());
    // The back link is set before Changed runs, so an override can already ask the new item for
    // its Index. The result is read from the end of the list afterwards, so an override must leave
    // the new item there.
    items_.back()->collection_ = this;
    Changed();
    return *items_.back();
}

void TCollection::Clear() {
    // Popping from the back fixes the order of destruction as newest first. Changed follows once,
    // after the last item has gone, and also when the list was empty to begin with.
    while (!items_.empty()) {
        items_.pop_back();
    }
    Changed();
}

const ClassInfo& TComponent::StaticClassInfo() {
    // Tag must be an integer that fits an int; the converted value is then dropped.
    static const ClassInfo info =
        ClassBuilder<TComponent>("TComponent", &TPersistent::StaticClassInfo())
            .Custom("Tag", [](TComponent&, const formtext::Value& v) { convert::From<int>(v); })
            .Build();
    return info;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) {
        // Joining the owner's list at construction keeps that list in creation order, which the
        // destructor relies on.
        owner_->Insert(this);
    }
}

TComponent::~TComponent() {
    while (!free_notifies_.empty()) {
        TComponent* c = free_notifies_.back();
        free_notifies_.pop_back();
        // The link is cut on both sides before the call, so neither list still names the other
        // when Notification runs. The derived parts of this object are already destroyed by then,
        // so the receiver may compare the pointer but not use it as its former class.
        c->free_notifies_.erase(
            std::find(c->free_notifies_.begin(), c->free_notifies_.end(), this));
        c->Notification(this);
    }
    // Newest first, so that what was built on an earlier component goes before it.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // With its owner cleared, the child's destructor skips Remove on a list it has already
        // left.
        c->owner_ = nullptr;
        delete c;
    }
    if (owner_ != nullptr) {
        owner_->Remove(this);
    }
}

void TComponent::FreeNotification(TComponent* c) {
    // Links are symmetric and held once per pair, so one erase on each side is enough to undo
    // them.
    if (c == nullptr || c == this ||
        std::find(free_notifies_.begin(), free_notifies_.end(), c) != free_notifies_.end()) {
        return;
    }
    free_notifies_.push_back(c);
    c->free_notifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
    auto it = std::find(free_notifies_.begin(), free_notifies_.end(), c);
    if (it == free_notifies_.end()) {
        return;
    }
    free_notifies_.erase(it);
    c->free_notifies_.erase(std::find(c->free_notifies_.begin(), c->free_notifies_.end(), this));
}

void TComponent::Remove(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) {
        components_.erase(it);
    }
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) {
        return;
    }
    // An empty name skips both checks, so several components of one owner may be unnamed. A
    // rejected name throws before the assignment and leaves the old one in place.
    if (!name.empty()) {
        const bool valid = (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_') &&
                           std::all_of(name.begin(), name.end(), [](char ch) {
                               return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
                           });
        if (!valid) {
            throw EFormsError("'" + name + "' is not a valid component name");
        }
        if (owner_ != nullptr && owner_->FindComponent(name) != nullptr) {
            throw EFormsError("a component named '" + name + "' already exists");
        }
    }
    name_ = name;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Without this test an empty name would match the first unnamed component.
    if (name.empty()) {
        return nullptr;
    }
    for (TComponent* c : components_) {
        // Only direct children are searched, ignoring case: "okbutton" finds "OkButton". The sizes
        // are compared first because std::equal would otherwise read past the end of a shorter
        // name.
        if (c->name_.size() == name.size() &&
            std::equal(name.begin(), name.end(), c->name_.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return c;
        }
    }
    return nullptr;
}

namespace {
// The transparent comparator lets FindClass search with a string_view without building a string.
std::map<std::string, const ClassInfo*, std::less<>>& Registry() {
    static std::map<std::string, const ClassInfo*, std::less<>> registry;
    return registry;
}
} // namespace

void RegisterComponentClass(const ClassInfo& info) {
    // Registering a name again replaces the earlier entry. The map keeps only the table's address,
    // so the table must live as long as lookups can happen.
    Registry()[std::string(info.name)] = &info;
}

const ClassInfo* FindClass(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

} // namespace forms
