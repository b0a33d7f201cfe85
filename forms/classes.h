// Objects, components and the published-property tables that let a stored form description create
// components by class name, set their properties by name and bind their events by name.
#pragma once

#include "forms/formtext.h"
#include "forms/types.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace forms {

class TObject;
class TPersistent;
class TComponent;
class TCollection;
struct ClassInfo;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;

// A failure of the library itself (a bad value, a missing resource, a misuse).
class EFormsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Names of an enumeration's values as the stored descriptions write them.
template <class E>
struct EnumNames; // specialise: static constexpr std::pair<std::string_view, E> items[]

#define FORMS_ENUM_NAMES(E, ...)                                                                   \
    template <> struct EnumNames<E> {                                                              \
        static constexpr std::pair<std::string_view, E> items[] = {__VA_ARGS__};                   \
    }

// Converts stored values to the types that setters take. Throws std::invalid_argument with a
// message the reader completes with the line and the property.
namespace convert {
template <class T> T From(const formtext::Value& v);
template <> int From<int>(const formtext::Value& v);
template <> bool From<bool>(const formtext::Value& v);
template <> std::string From<std::string>(const formtext::Value& v);
template <> std::vector<std::uint8_t> From<std::vector<std::uint8_t>>(const formtext::Value& v);
int Integer(const formtext::Value& v, std::int64_t min, std::int64_t max);
TColor Color(const formtext::Value& v);
std::string_view Ident(const formtext::Value& v);
std::vector<std::string_view> SetNames(const formtext::Value& v);
[[noreturn]] void BadIdent(std::string_view what, std::string_view name);

template <class E> E Enum(const formtext::Value& v) {
    const std::string_view name = Ident(v);
    for (const auto& [n, e] : EnumNames<E>::items) {
        if (n == name) {
            return e;
        }
    }
    BadIdent("value", name);
}
// A set of flags whose names are given by EnumNames<E> with E an unscoped flag enum.
template <class E> unsigned Flags(const formtext::Value& v) {
    unsigned flags = 0;
    for (std::string_view name : SetNames(v)) {
        bool found = false;
        for (const auto& [n, e] : EnumNames<E>::items) {
            if (n == name) {
                flags |= static_cast<unsigned>(e);
                found = true;
            }
        }
        if (!found) {
            BadIdent("set element", name);
        }
    }
    return flags;
}
} // namespace convert

// One published property: a plain value, a sub-object (`Font` in `Font.Name`), a collection of
// items (`< item ... end >`), an event bound to a published method of the form, or a reference to
// another component of the form, set by name once every component exists.
struct PropertyInfo {
    enum class Kind { Value, Object, Collection, Event, Reference };
    std::string_view name;
    Kind kind = Kind::Value;
    std::function<void(TPersistent&, const formtext::Value&)> set; // Value
    std::function<TPersistent&(TPersistent&)> object;              // Object
    std::function<TCollection&(TPersistent&)> collection;          // Collection
    std::type_index eventType = typeid(void);                      // Event
    std::function<void(TPersistent&, const std::any&)> bind;       // Event: any holds eventType
    const ClassInfo* referenceClass = nullptr;                     // Reference
    std::function<bool(TPersistent&, TComponent*)> refer;          // Reference: false: wrong class
};

// A published field of a form: a component reference found by name after loading.
struct FieldInfo {
    std::string_view name;
    const ClassInfo* fieldClass = nullptr;
    std::function<bool(TObject& owner, TComponent* component)> assign; // false: wrong class
};

// A published method of a form, to bind to an event by name.
struct MethodInfo {
    std::string_view name;
    std::type_index eventType = typeid(void);
    std::function<std::any(TObject& owner)> make; // an event object of eventType
};

struct ClassInfo {
    std::string_view name;
    const ClassInfo* parent = nullptr;
    // For the reader: a component in its loading phase; null for abstract classes.
    TComponent* (*create)(TComponent* owner) = nullptr;
    std::vector<PropertyInfo> properties;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    bool InheritsFrom(const ClassInfo& other) const;
    const PropertyInfo* FindProperty(std::string_view name) const;
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    // A class named in a published field of this class or its ancestors.
    const ClassInfo* FindFieldClass(std::string_view className) const;
};

#define FORMS_CLASS(T)                                                                             \
public:                                                                                            \
    static const ::forms::ClassInfo& StaticClassInfo();                                            \
    const ::forms::ClassInfo& ClassType() const override {                                         \
        return StaticClassInfo();                                                                  \
    }

// Builds a class's table; deduces each property's conversion from its setter.
template <class T> class ClassBuilder {
public:
    ClassBuilder(std::string_view name, const ClassInfo* parent) {
        info_.name = name;
        info_.parent = parent;
        if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                      std::is_constructible_v<T, TComponent*>) {
            info_.create = [](TComponent* owner) -> TComponent* {
                return T::template CreateLoading<T>(owner);
            };
        }
    }

    // A property set through `void T::setter(Arg)`; Arg is int, bool, std::string, TColor (via
    // Color()), an enumeration with EnumNames, or a byte vector.
    template <class C, class Arg>
    ClassBuilder& Property(std::string_view name, void (C::*setter)(Arg)) {
        using A = std::remove_cvref_t<Arg>;
        PropertyInfo p;
        p.name = name;
        p.set = [setter](TPersistent& o, const formtext::Value& v) {
            auto& self = static_cast<C&>(static_cast<T&>(o));
            if constexpr (std::is_enum_v<A>) {
                (self.*setter)(convert::Enum<A>(v));
            } else {
                (self.*setter)(convert::From<A>(v));
            }
        };
        info_.properties.push_back(std::move(p));
        return *this;
    }
    // A property with its own conversion.
    ClassBuilder& Custom(std::string_view name,
                         std::function<void(T&, const formtext::Value&)> set) {
        PropertyInfo p;
        p.name = name;
        p.set = [set = std::move(set)](TPersistent& o, const formtext::Value& v) {
            set(static_cast<T&>(o), v);
        };
        info_.properties.push_back(std::move(p));
        return *this;
    }
    ClassBuilder& Color(std::string_view name, void (T::*setter)(TColor)) {
        return Custom(name,
                      [setter](T& o, const formtext::Value& v) { (o.*setter)(convert::Color(v)); });
    }
    template <class E> ClassBuilder& Flags(std::string_view name, void (T::*setter)(unsigned)) {
        return Custom(
            name, [setter](T& o, const formtext::Value& v) { (o.*setter)(convert::Flags<E>(v)); });
    }
    // A no-effect setting that is accepted and kept nowhere, with the type it must have.
    ClassBuilder& Ignored(std::string_view name, formtext::Value::Kind kind) {
        return Custom(name, [kind](T&, const formtext::Value& v) {
            if (v.kind != kind) {
                throw std::invalid_argument("value of the wrong type");
            }
        });
    }
    // A setting that descriptions carry and nothing here uses: checked as Property would read an
    // A (an enumeration by its names), then dropped, so that no member holds what no one reads.
    template <class A> ClassBuilder& Ignored(std::string_view name) {
        return Custom(name, [](T&, const formtext::Value& v) {
            if constexpr (std::is_enum_v<A>) {
                (void)convert::Enum<A>(v);
            } else {
                (void)convert::From<A>(v);
            }
        });
    }
    // The same for a colour, checked as Color would read it.
    ClassBuilder& IgnoredColor(std::string_view name) {
        return Custom(name, [](T&, const formtext::Value& v) { (void)convert::Color(v); });
    }
    template <class C, class Sub> ClassBuilder& Object(std::string_view name, Sub& (C::*getter)()) {
        PropertyInfo p;
        p.name = name;
        p.kind = PropertyInfo::Kind::Object;
        p.object = [getter](TPersistent& o) -> TPersistent& {
            return (static_cast<C&>(static_cast<T&>(o)).*getter)();
        };
        info_.properties.push_back(std::move(p));
        return *this;
    }
    template <class C, class Coll>
    ClassBuilder& Collection(std::string_view name, Coll& (C::*getter)()) {
        PropertyInfo p;
        p.name = name;
        p.kind = PropertyInfo::Kind::Collection;
        p.collection = [getter](TPersistent& o) -> TCollection& {
            return (static_cast<C&>(static_cast<T&>(o)).*getter)();
        };
        info_.properties.push_back(std::move(p));
        return *this;
    }
    template <class C, class Fn> ClassBuilder& Event(std::string_view name, Fn C::*member) {
        PropertyInfo p;
        p.name = name;
        p.kind = PropertyInfo::Kind::Event;
        p.eventType = typeid(Fn);
        p.bind = [member](TPersistent& o, const std::any& fn) {
            static_cast<C&>(static_cast<T&>(o)).*member = std::any_cast<Fn>(fn);
        };
        info_.properties.push_back(std::move(p));
        return *this;
    }
    template <class C, class F>
    ClassBuilder& Reference(std::string_view name, void (C::*setter)(F*)) {
        PropertyInfo p;
        p.name = name;
        p.kind = PropertyInfo::Kind::Reference;
        p.referenceClass = &F::StaticClassInfo();
        p.refer = [setter](TPersistent& o, TComponent* c) {
            F* typed = dynamic_cast<F*>(c);
            if (typed == nullptr) {
                return false;
            }
            (static_cast<C&>(static_cast<T&>(o)).*setter)(typed);
            return true;
        };
        info_.properties.push_back(std::move(p));
        return *this;
    }
    template <class C, class F> ClassBuilder& Field(std::string_view name, F* C::*member) {
        FieldInfo f;
        f.name = name;
        f.fieldClass = &F::StaticClassInfo();
        f.assign = [member](TObject& owner, TComponent* c) {
            F* typed = dynamic_cast<F*>(c);
            if (typed == nullptr && c != nullptr) {
                return false;
            }
            static_cast<C&>(static_cast<T&>(owner)).*member = typed;
            return true;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class C> ClassBuilder& Method(std::string_view name, void (C::*method)(TObject*)) {
        return AddMethod<TNotifyEvent>(name, [method](TObject& o) {
            C* self = &static_cast<C&>(static_cast<T&>(o));
            return TNotifyEvent([self, method](TObject* s) { (self->*method)(s); });
        });
    }
    template <class C>
    ClassBuilder& Method(std::string_view name, void (C::*method)(TObject*, char32_t&)) {
        return AddMethod<TKeyPressEvent>(name, [method](TObject& o) {
            C* self = &static_cast<C&>(static_cast<T&>(o));
            return TKeyPressEvent(
                [self, method](TObject* s, char32_t& k) { (self->*method)(s, k); });
        });
    }

    ClassInfo Build() { return std::move(info_); }

private:
    template <class Fn, class Make> ClassBuilder& AddMethod(std::string_view name, Make make) {
        MethodInfo m;
        m.name = name;
        m.eventType = typeid(Fn);
        m.make = [make](TObject& o) { return std::any(make(o)); };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    ClassInfo info_;
};

class TObject {
public:
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    static const ClassInfo& StaticClassInfo();
    virtual const ClassInfo& ClassType() const { return StaticClassInfo(); }
    std::string_view ClassName() const;

protected:
    TObject() = default;
};

// An object with published properties.
class TPersistent : public TObject {
    FORMS_CLASS(TPersistent)
};

// An item of a collection property.
class TCollectionItem : public TPersistent {
    FORMS_CLASS(TCollectionItem)
public:
    TCollection* Collection() const { return collection_; }
    int Index() const;

protected:
    friend class TCollection;
    TCollection* collection_ = nullptr;
};

// A property holding an ordered list of items; the owner of the items.
class TCollection : public TPersistent {
    FORMS_CLASS(TCollection)
public:
    ~TCollection() override;
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem& operator[](int i) const { return *items_.at(static_cast<std::size_t>(i)); }
    // Appends a new item of the collection's item class.
    TCollectionItem& Add();
    void Clear();

protected:
    virtual std::unique_ptr<TCollectionItem> CreateItem() = 0;
    // Called when an item was added, removed or changed.
    virtual void Changed() {}

private:
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// A typed collection of items of class Item.
template <class Item> class TOwnedCollection : public TCollection {
public:
    Item& operator[](int i) const { return static_cast<Item&>(TCollection::operator[](i)); }
    Item& Add() { return static_cast<Item&>(TCollection::Add()); }

protected:
    std::unique_ptr<TCollectionItem> CreateItem() override { return std::make_unique<Item>(); }
};

// Where a component is in its life: being created by its factory, loading from a stored
// description (TComponent::Loading says what that phase holds back), or ready.
enum class TComponentPhase { Creating, Loading, Ready };

// A named object in an ownership tree: an owner destroys what it owns, newest first.
class TComponent : public TPersistent {
    FORMS_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    // The component factory: a new T owned by `owner` (which destroys it); with no owner, the
    // caller owns it (a std::unique_ptr, as the tests hold their forms).
    template <class T, class... Args> static T* Create(TComponent* owner, Args&&... args) {
        static_assert(std::is_base_of_v<TComponent, T>);
        T* object = new T(owner, std::forward<Args>(args)...);
        TComponent* c = object;
        c->AfterConstruction();
        c->phase_ = TComponentPhase::Ready;
        c->Created();
        return object;
    }
    // The reader's factory: a new T whose loading phase begins as its creation ends.
    template <class T> static T* CreateLoading(TComponent* owner) {
        static_assert(std::is_base_of_v<TComponent, T>);
        T* object = new T(owner);
        TComponent* c = object;
        c->phase_ = TComponentPhase::Loading;
        c->AfterConstruction();
        return object;
    }

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int i) const { return components_.at(static_cast<std::size_t>(i)); }
    TComponent* FindComponent(std::string_view name) const;

    // The loading phase, the one place start-up work is kept back in. A component read from a
    // stored description is loading from its creation by the reader (CreateLoading; for the form,
    // from the start of reading into it) until the reader has read the whole description
    // (BeginLoading .. EndLoading); then Loaded is called once on each, children first, the form
    // last. While loading, a component leaves undone what depends on properties still to come (a
    // label's automatic size, a skin's frame), and a control keeps back what it would hand its
    // native side property by property (its font: a lookup in the window system each time; its
    // parent: native text controls lay their text out again in a new parent's font), handing it
    // over once in Loaded. A control does the same while it is being created by Create, until
    // Created. A description that fails to load ends the phase without Loaded.
    TComponentPhase Phase() const { return phase_; }
    bool Loading() const { return phase_ == TComponentPhase::Loading; }
    // Called once after the stored description has set every property.
    virtual void Loaded() {}

    // How a component keeps a pointer to one it does not own: each of the two is told through
    // Notification when the other is destroyed.
    void FreeNotification(TComponent* c);
    void RemoveFreeNotification(TComponent* c);

protected:
    virtual void AfterConstruction() {}
    // Create has made the component outside a description: its creation is over.
    virtual void Created() {}
    // The reader's begin and end of reading the description into this component.
    void BeginLoading() { phase_ = TComponentPhase::Loading; }
    void EndLoading() { phase_ = TComponentPhase::Ready; }
    // `c`, linked to this one by FreeNotification, is being destroyed.
    virtual void Notification(TComponent* /*c*/) {}

private:
    friend class Reader;
    void Insert(TComponent* c) { components_.push_back(c); }
    void Remove(TComponent* c);

    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> free_notifies_;
    TComponentPhase phase_ = TComponentPhase::Creating;
};

// Classes creatable by name from a stored description (besides those named by a form's fields).
void RegisterComponentClass(const ClassInfo& info);
const ClassInfo* FindClass(std::string_view name);

} // namespace forms
