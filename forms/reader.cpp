// Builds a form's components from its stored description: classes by name, properties by name,
// fields and events by name. Every failure names the description, the line and the name.
#include "forms/form.h"
#include "forms/resources.h"
#include "forms/stdctrls.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace forms {

// Builds a form's component tree from parsed text in a depth-first pass, then resolves references
// between components. Load handles the form itself and calls Create for each child, which
// recurses. Both pass their properties to Apply, which follows dotted names and hands the last
// segment to Set. Along the way loading_, assigned_ and references_ gather what the closing steps
// of Load need. They are not emptied afterwards, so an instance serves one Load call.
class Reader {
public:
    Reader(TForm& form, const ClassInfo& info, std::string source)
        : form_(form), info_(info), source_(std::move(source)) {}

    void Load(std::string_view text) {
        const formtext::Object root = formtext::Parse(text, source_);
        if (root.kind != formtext::Object::Kind::Object) {
            Fail(root.line, "inherited and inline objects are not supported");
        }
        if (root.className != info_.name) {
            Fail(root.line, "the description is of class '" + root.className + "', not '" +
                                std::string(info_.name) + "'");
        }
        // A failure ends the loading phase of what was read, without Loaded.
        struct LoadingScope {
            std::vector<TComponent*>& list;
            ~LoadingScope() {
                for (TComponent* c : list) {
                    c->EndLoading();
                }
            }
        } scope{loading_};
        // The form has to enter loading_ before anything else, because the Loaded loop below skips
        // the first element and calls the form's own Loaded at the end.
        Begin(form_);
        Rename(form_, root.name, root.line);
        const std::string where = root.name + " (" + root.className + ")";
        for (const formtext::Property& p : root.properties) {
            Apply(form_, info_, p, where);
        }
        for (const formtext::Object& child : root.children) {
            Create(child, &form_);
        }
        // Walks the ancestors too, so a field published by a base form class also needs an object
        // in this description.
        for (const ClassInfo* c = &info_; c != nullptr; c = c->parent) {
            for (const FieldInfo& f : c->fields) {
                if (std::find(assigned_.begin(), assigned_.end(), f.name) == assigned_.end()) {
                    Fail(root.line, "published field '" + std::string(f.name) + "' of " +
                                        std::string(info_.name) +
                                        " has no object in the description");
                }
            }
        }
        // References may name components described further down: set them once all exist.
        for (const Pending& r : references_) {
            // This runs before the loading phase ends, so every reference is already set when a
            // component's Loaded is called.
            TComponent* target = form_.FindComponent(r.name);
            if (target == nullptr) {
                Fail(r.line, r.what + ": no component named '" + r.name + "'");
            }
            if (!r.info->refer(*r.object, target)) {
                Fail(r.line, r.what + ": " + r.name + " (" + std::string(target->ClassName()) +
                                 ") is not a " + std::string(r.info->referenceClass->name));
            }
        }
        const std::vector<TComponent*> created = loading_;
        for (TComponent* c : created) {
            c->EndLoading();
        }
        // Children first, the form last, as the description nests them.
        for (auto it = created.begin() + 1; it != created.end(); ++it) {
            (*it)->Loaded();
        }
        form_.Loaded();
    }

private:
    // Callers rely on this not returning: they use pointers right after a null check that fails
    // here, and one case in Set has no break after it.
    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw formtext::Error(source_, line, message);
    }

    // The component's loading phase has begun (CreateLoading, or BeginLoading for the form).
    void Begin(TComponent& c) {
        c.BeginLoading();
        // Creation order puts a container before its contents. For a form holding a panel with a
        // button inside, the list is form, panel, button, and Loaded runs as panel, button, form.
        loading_.push_back(&c);
    }

    // SetName may refuse a name. Its error carries no position, so it is rethrown with the line of
    // the object.
    void Rename(TComponent& c, const std::string& name, int line) {
        try {
            c.SetName(name);
        } catch (const EFormsError& e) {
            Fail(line, e.what());
        }
    }

    // The class types of the form's own fields win over the global class registry.
    const ClassInfo* FindClassNamed(std::string_view name) const {
        if (const ClassInfo* c = info_.FindFieldClass(name)) {
            return c;
        }
        return FindClass(name);
    }

    // The order is create, name, place, set properties, fill the field, then recurse. A container
    // thus has its own properties before any child is placed in it.
    void Create(const formtext::Object& node, TControl* parent) {
        if (node.kind != formtext::Object::Kind::Object) {
            Fail(node.line, "inherited and inline objects are not supported");
        }
        const ClassInfo* cls = FindClassNamed(node.className);
        if (cls == nullptr) {
            Fail(node.line, "unknown class '" + node.className + "' of object " + node.name);
        }
        // A class without a factory cannot be instantiated by name, and a form is refused even if
        // it has one.
        if (cls->create == nullptr || cls->InheritsFrom(TForm::StaticClassInfo())) {
            Fail(node.line, "class '" + node.className + "' cannot be placed on a form");
        }
        // The form is passed here whatever the nesting depth; the container matters only for
        // SetParent below.
        TComponent* c = cls->create(&form_);
        // Entered in loading_ before the first step that can fail, so LoadingScope also covers a
        // component rejected for its name or parent.
        Begin(*c);
        Rename(*c, node.name, node.line);
        if (auto* control = dynamic_cast<TControl*>(c)) {
            auto* container = dynamic_cast<TWinControl*>(parent);
            if (container == nullptr) {
                Fail(node.line, "object " + node.name + " is a control but " +
                                    (parent ? std::string(parent->Name()) : "its parent") +
                                    " cannot hold controls");
            }
            try {
                control->SetParent(container);
            } catch (const EFormsError& e) {
                Fail(node.line, e.what());
            }
        } else if (parent != &form_) {
            // Components that are not controls have no parent to record, so nesting one inside a
            // panel is an error rather than silently flattened.
            Fail(node.line, "object " + node.name + " is not a control and must stand on the form");
        }
        const std::string where = node.name + " (" + node.className + ")";
        for (const formtext::Property& p : node.properties) {
            Apply(*c, *cls, p, where);
        }
        const FieldInfo* field = info_.FindField(node.name);
        if (field == nullptr) {
            Fail(node.line,
                 std::string(info_.name) + " has no published field '" + node.name + "'");
        }
        // assign reports a class mismatch by returning false and leaves the wording of the error
        // to this code.
        if (!field->assign(form_, c)) {
            Fail(node.line, "published field '" + node.name + "' is of class '" +
                                std::string(field->fieldClass->name) + "', not '" + node.className +
                                "'");
        }
        // Keeps the name as the class declares it, since Load compares against those same
        // declarations.
        assigned_.push_back(field->name);
        for (const formtext::Object& child : node.children) {
            auto* control = dynamic_cast<TControl*>(c);
            if (control == nullptr) {
                Fail(child.line, "object " + node.name + " cannot hold other objects");
            }
            Create(child, control);
        }
    }

    // Resolves a property name one segment at a time. For "Font.Color" the first round finds Font,
    // which must be an object property, and steps into it; the second finds Color and calls Set.
    // Since path grows with each round, an error names the part reached so far, such as 'Font'.
    void Apply(TPersistent& target, const ClassInfo& cls, const formtext::Property& p,
               const std::string& where) {
        TPersistent* object = &target;
        const ClassInfo* objectClass = &cls;
        std::string_view rest = p.name;
        std::string path;
        for (;;) {
            const std::size_t dot = rest.find('.');
            const std::string_view segment = rest.substr(0, dot);
            path += path.empty() ? "" : ".";
            path += segment;
            const PropertyInfo* info = objectClass->FindProperty(segment);
            if (info == nullptr) {
                Fail(p.line, "unknown property '" + path + "' of " + where);
            }
            if (dot != std::string_view::npos) {
                if (info->kind != PropertyInfo::Kind::Object) {
                    Fail(p.line, "property '" + path + "' of " + where + " has no properties");
                }
                object = &info->object(*object);
                // Uses the class of the actual sub-object, not the one being left, for the next
                // lookup.
                objectClass = &object->ClassType();
                rest = rest.substr(dot + 1);
                continue;
            }
            Set(*object, *info, p.value, p.line, "property '" + path + "' of " + where);
            return;
        }
    }

    void Set(TPersistent& object, const PropertyInfo& info, const formtext::Value& value, int line,
             const std::string& what) {
        using K = formtext::Value::Kind;
        switch (info.kind) {
        case PropertyInfo::Kind::Value:
            // Setters reject a value by throwing. These two exception types gain the line and
            // property path; others pass through unchanged.
            try {
                info.set(object, value);
            } catch (const std::invalid_argument& e) {
                Fail(line, what + ": " + e.what());
            } catch (const EFormsError& e) {
                Fail(line, what + ": " + e.what());
            }
            return;
        case PropertyInfo::Kind::Object:
            Fail(line, what + " is an object: set its properties by name");
        case PropertyInfo::Kind::Collection: {
            if (value.kind != K::Collection) {
                Fail(line, what + ": expected a collection, found " +
                               std::string(formtext::KindName(value.kind)));
            }
            TCollection& collection = info.collection(object);
            // The described items replace those already in the collection instead of being
            // appended.
            collection.Clear();
            for (const formtext::Item& item : value.items) {
                TCollectionItem& added = collection.Add();
                const std::string where = "item " + std::to_string(added.Index()) + " of " + what;
                for (const formtext::Property& p : item.properties) {
                    // Items go back through Apply, so dotted names and nested collections work in
                    // them. Messages nest likewise: "unknown property 'X' of item 2 of property
                    // 'Columns' of ...".
                    Apply(added, added.ClassType(), p, where);
                }
            }
            return;
        }
        case PropertyInfo::Kind::Event: {
            if (value.kind != K::Identifier) {
                Fail(line, what + ": expected a method name, found " +
                               std::string(formtext::KindName(value.kind)));
            }
            // Handlers are looked up in the form's class and bound to the form, even when the
            // event belongs to a nested component or item.
            const MethodInfo* method = info_.FindMethod(value.text);
            if (method == nullptr) {
                Fail(line,
                     std::string(info_.name) + " has no published method '" + value.text + "'");
            }
            if (method->eventType != info.eventType) {
                Fail(line, "method '" + value.text + "' does not fit " + what);
            }
            info.bind(object, method->make(form_));
            return;
        }
        case PropertyInfo::Kind::Reference:
            if (value.kind != K::Identifier) {
                Fail(line, what + ": expected a component name, found " +
                               std::string(formtext::KindName(value.kind)));
            }
            // Only the kind of value is checked now; whether the component exists and has a
            // fitting class is decided at the end of Load.
            references_.push_back({&object, &info, value.text, line, what});
            return;
        }
    }

    struct Pending {
        // Not owned. The object must stay alive until Load has resolved the references.
        TPersistent* object;
        const PropertyInfo* info;
        std::string name;
        int line;
        // Keeps the property's description, so a late failure reads like an immediate one.
        std::string what;
    };

    TForm& form_;
    const ClassInfo& info_;
    std::string source_;
    std::vector<TComponent*> loading_;
    std::vector<std::string_view> assigned_;
    std::vector<Pending> references_;
};

void TForm::LoadFromText(const ClassInfo& info, std::string_view text, std::string_view source) {
    Reader(*this, info, std::string(source)).Load(text);
}

// Resources are looked up by the class name in upper case: TMainForm is sought as TMAINFORM, which
// also becomes the source name in error messages.
void TForm::LoadFromResource(const ClassInfo& info) {
    std::string name(info.name);
    // The unsigned char parameter matters: passing a negative char to std::toupper is undefined.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    const resources::Resource* resource = resources::Find(name);
    if (resource == nullptr) {
        throw EFormsError("resource " + name + " not found");
    }
    LoadFromText(info,
                 std::string_view(reinterpret_cast<const char*>(resource->data.data()),
                                  resource->data.size()),
                 name);
}

} // namespace forms
