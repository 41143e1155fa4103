// The frame loop's render step and the registration of the rendering types.
#include <filesystem>

#include "engine/core/JsonFile.h"
#include "engine/render/NullRenderer.h"
#include "platform/Assets.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/TextMesh.h"

namespace kb::render {
namespace {

// Hands the render step and the end of the frame to whichever rendering service the world has now.
class RenderSystem final : public WorldSystem {
public:
    explicit RenderSystem(World& world) : world_(world) {}
    void render() override {
        // Looked up on each call, since the service can be replaced between frames; a world
        // without one skips the step.
        if (RenderService* s = world_.service<RenderService>()) {
            // The frame number is handed over before the scene is rendered.
            s->beginRender(world_.time().frameCount());
            s->renderScene(world_);
        }
    }
    void endFrame() override {
        if (RenderService* s = world_.service<RenderService>()) s->finishFrame();
    }
    void sceneReplaced() override {
        if (RenderService* s = world_.service<RenderService>()) s->sceneReplaced();
    }

private:
    World& world_;
};

// Material files are the inline form of a material as a JSON file of its own.
class MaterialFileReader final : public FieldReader {
public:
    explicit MaterialFileReader(std::string file) : file_(std::move(file)) {}
    // Material files are read outside any world, so references to scene objects, assets or
    // templates have nothing to resolve against and end in an error. The overrides that return a
    // value have no return statement and rely on fail not coming back.
    void resolveLater(const Value&, std::string, std::function<void(GameObject*, Component*)>) override {
        fail("a material file cannot refer to scene objects");
    }
    std::shared_ptr<void> loadAsset(std::type_index, const std::string&) override {
        fail("a material file cannot refer to other assets");
    }
    TemplatePtr loadTemplate(const std::string&) override { fail("a material file cannot refer to templates"); }
    const std::string& fileName() const override { return file_; }

private:
    std::string file_;
};

// Parses the JSON and fills a new material through the same field codec that the type uses
// elsewhere, with the reader supplying the file name.
std::shared_ptr<Material> loadMaterialFile(const std::filesystem::path& file) {
    const Value v = parseJsonFile(file);
    MaterialFileReader reader(file.string());
    auto m = std::make_shared<Material>();
    FieldCodec<Material>::read(v, *m, reader);
    // A file without a name field is named after itself: bark.json gives "bark".
    if (m->name.empty()) m->name = file.stem().string();
    return m;
}

void registerRenderTypes(TypeRegistry& r) {
    r.add<Camera>("Camera");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<LineRenderer>("LineRenderer");
    r.add<TextMesh>("TextMesh");
    r.add<Light>("Light");
    // Lets Assets turn a path into a Material through the function above.
    Assets::registerLoader<Material>(loadMaterialFile);
}

void installRendering(World& world) {
    // The built-in shapes, for scene files: {"asset": "primitives/cube"}.
    world.assets().add(typeid(Mesh), "primitives/sphere", primitiveMesh(PrimitiveType::Sphere));
    // Stored under the type Mesh as well as the name, so the lookup must ask for both.
    world.assets().add(typeid(Mesh), "primitives/cube", primitiveMesh(PrimitiveType::Cube));
    world.assets().add(typeid(Mesh), "primitives/cylinder", primitiveMesh(PrimitiveType::Cylinder));
    world.assets().add(typeid(Mesh), "primitives/plane", primitiveMesh(PrimitiveType::Plane));
    // The system reads the service only when called, so adding it before the service exists does
    // no harm.
    world.addSystem(std::make_shared<RenderSystem>(world));
    // A world starts with the renderer that draws nothing; another one has to be set as the
    // RenderService to see a picture.
    world.setService<RenderService>(std::make_shared<NullRenderer>());
}

}  // namespace

// Both functions have internal linkage, so these registrations are what makes them reachable from
// outside.
KB_REGISTER_TYPES(registerRenderTypes)
KB_REGISTER_WORLD_SETUP(installRendering)

}  // namespace kb::render
