// Effects on the OpenGL device. An effect is the program's own text: a header, one statement a line,
// then the fragment shader in GLSL 3.30 after the line "glsl":
//   orvane-effect
//   technique NAME          the one technique
//   pass NAME               its one pass
//   texture NAME            the texture parameter
//   sampler NAME MAG MIN MIP U V   the GLSL sampler bound to it: point, linear or none; clamp or wrap
//   float2 NAME X Y         a parameter and its default
#include <cstdlib>
#include <sstream>

#include "gpu_gl.h"

namespace {

uint32_t FilterWord(const std::string& w)
{
    if (w == "point") return GPU_FILTER_POINT;
    if (w == "linear") return GPU_FILTER_LINEAR;
    return GPU_FILTER_NONE;
}

uint32_t AddressWord(const std::string& w) { return w == "wrap" ? GPU_ADDRESS_WRAP : GPU_ADDRESS_CLAMP; }

// One header statement into the effect; false for a statement that is not one.
bool ReadStatement(const std::string& line, GlEffect& e)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "technique") return bool(in >> e.technique);
    if (word == "pass") return bool(in >> e.pass);
    if (word == "texture") return bool(in >> e.textureName);
    if (word == "sampler") {
        std::string mag, min, mip, u, v;
        if (!(in >> e.samplerName >> mag >> min >> mip >> u >> v)) return false;
        e.samplerStates = {AddressWord(u), AddressWord(v), FilterWord(mag), FilterWord(min), FilterWord(mip)};
        return true;
    }
    if (word == "float2") {
        GlEffectParam p;
        if (!(in >> p.name >> p.value[0] >> p.value[1])) return false;
        e.params.push_back(p);
        return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<GlEffect> GlMakeEffect(const uint8_t* data, size_t size)
{
    if (!data || size == 0) return nullptr;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto e = std::make_unique<GlEffect>();
    size_t at = 0;
    bool first = true;
    for (;;) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) return nullptr;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != "orvane-effect") return nullptr;
            first = false;
        } else if (line == "glsl") {
            break;
        } else if (!line.empty() && !ReadStatement(line, *e)) {
            return nullptr;
        }
    }
    if (e->technique.empty() || e->pass.empty() || e->samplerName.empty()) return nullptr;
    e->program = GlBuildProgram(text.c_str() + at);
    if (!e->program) return nullptr;
    const GlApi& gl = Gl();
    for (GlEffectParam& p : e->params) p.location = gl.GetUniformLocation(e->program, p.name.c_str());
    e->samplerLocation = gl.GetUniformLocation(e->program, e->samplerName.c_str());
    gl.GenSamplers(1, &e->sampler);
    GlApplySampler(e->sampler, e->samplerStates);
    return e;
}

void GlUseEffect(GlEffect& e)
{
    const GlApi& gl = Gl();
    gl.UseProgram(e.program);
    for (const GlEffectParam& p : e.params)
        if (p.location >= 0) gl.Uniform2f(p.location, p.value[0], p.value[1]);
    gl.Uniform1i(e.samplerLocation, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    GlObject* t = GlFind(e.texture, GL_KIND_TEXTURE);
    gl.BindTexture(GL_TEXTURE_2D, t ? t->texture : 0);
    gl.BindSampler(0, e.sampler);
}
