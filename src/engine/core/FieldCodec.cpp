/*
 * Turns template references in scene data into TemplatePtr fields and back, and raises reader
 * errors that carry the file and the current path. Null and an empty pointer stand for each other
 * in both directions.
 */
#include "platform/FieldCodec.h"

#include "platform/Template.h"
#include "platform/TypeRegistry.h"

namespace kb {

std::string componentTypeName(std::type_index type) {
    const ComponentType* t = TypeRegistry::global().find(type);
    return t ? t->name : std::string(type.name());
}

void FieldReader::fail(const std::string& what) const { throw SceneFileError(fileName(), path_, what); }

void FieldReader::expect(const Value& v, Value::Kind kind) const {
    if (v.kind() != kind) fail(std::string("expected ") + Value::kindName(kind) + ", got " + v.kindName());
}

void FieldCodec<TemplatePtr>::read(const Value& v, TemplatePtr& out, FieldReader& r) {
    if (v.isNull()) {
        out.reset();
        return;
    }
    r.expect(v, Value::Kind::Object);
    const Value* p = v.find("template");
    if (!p || !p->isString()) r.fail("expected {\"template\": PATH}");
    // The reader does the loading, so a bad template is reported at the field that names it.
    out = r.loadTemplate(p->asString());
}

Value FieldCodec<TemplatePtr>::write(const TemplatePtr& t, FieldWriter& w) {
    if (!t) return nullptr;
    Value o = Value::object();
    o.set("template", w.templatePath(t));
    return o;
}

}  // namespace kb
