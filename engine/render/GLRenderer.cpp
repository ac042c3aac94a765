// GLRenderer.cpp - the frame as a list of commands (triangles by texture, program and blend; stencil
// steps), merged where they share state, sorted by global z when any node asks for one, and
// submitted from one vertex buffer. Vertices are transformed to clip space on the CPU, so every
// program (the engine's and the game's) takes them as they are.
#include "engine/render/GLRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/platform/FreeHeap.h"
#include "engine/platform/Image.h"
#include "engine/render/TexturePages.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "engine/text/Utf8.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// A label's glow: stacked faint strokes 1, 2 and 3 px wide, with these shares of the glow colour.
constexpr float kGlowShares[] = {0.25f, 0.15f, 0.1f};
constexpr int kGlowWidth = static_cast<int>(std::size(kGlowShares));

const char* const kAlphaTestFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
  vec4 color = v_fragmentColor * texture2D(u_texture, v_texCoord);
  if (color.a <= u_alphaThreshold) discard;
  gl_FragColor = color;
}
)";

const char* const kGrayFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  vec4 color = v_fragmentColor * texture2D(u_texture, v_texCoord);
  float gray = dot(color.rgb, vec3(0.299, 0.587, 0.114));
  gl_FragColor = vec4(gray, gray, gray, color.a);
}
)";

struct Vertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
};

// A vertex of a sprite drawn through a colour matrix: the matrix (column by column) and alpha its
// own program takes as uniforms ride along, so sprites of different matrices merge into one draw.
struct WideVertex {
  Vertex base;
  float matrix[9];
  float alpha;
};

constexpr float kIdentityMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Plain drawing and colour-matrix sprites in one program: the texel times the vertex colour (as the
// basic program), then turned by the matrix and its alpha scaled. The identity and 1 change nothing.
const char* const kColorMatrixVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute vec3 a_matrix0;
attribute vec3 a_matrix1;
attribute vec3 a_matrix2;
attribute float a_alpha;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec3 v_matrix0;
varying vec3 v_matrix1;
varying vec3 v_matrix2;
varying float v_alpha;
void main() {
  gl_Position = a_position;
  v_fragmentColor = a_color;
  v_texCoord = a_texCoord;
  v_matrix0 = a_matrix0;
  v_matrix1 = a_matrix1;
  v_matrix2 = a_matrix2;
  v_alpha = a_alpha;
}
)";

const char* const kColorMatrixFrag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec3 v_matrix0;
varying vec3 v_matrix1;
varying vec3 v_matrix2;
varying float v_alpha;
uniform sampler2D u_texture;
void main() {
  vec4 pixel = v_fragmentColor * texture2D(u_texture, v_texCoord);
  gl_FragColor = vec4(mat3(v_matrix0, v_matrix1, v_matrix2) * pixel.rgb, pixel.a * v_alpha);
}
)";

struct ProgramEntry {
  GLuint id = 0;
  bool failed = false;
  GLint threshold = -1;
  std::map<std::string, GLint> uniforms;
};

enum class CommandType { DRAW, CLIP_BEGIN, CLIP_CONTENT, CLIP_END };

struct Command {
  CommandType type = CommandType::DRAW;
  float globalZ = 0;
  GLuint texture = 0;
  ProgramEntry* program = nullptr;
  std::shared_ptr<GLProgramState> state;
  GLProgram* customProgram = nullptr;
  BlendFunc blend;
  float threshold = 1.0f;
  uint32_t first = 0, count = 0;
  int layer = 0;
  bool inverted = false;
  bool wide = false;  // its vertices are WideVertex ones
};

enum class Kind { OTHER, SPRITE, LETTER, LABEL, SCALE9, DRAWNODE, PARTICLES, PROGRESS };

struct Particle {
  Vec2 pos, velocity;
  float life = 0, age = 0;
};

struct Emitter {
  std::vector<Particle> particles;
  uint64_t seenFrame = 0;
  std::mt19937 random{12345};
};

struct Quad {
  Vec2 bl, br, tl, tr;          // node space
  Vec2 uvBl, uvBr, uvTl, uvTr;  // texture coordinates
};

// A picture as drawn: the GL texture it is in and where, so its pixels map to texture coordinates.
struct Placed {
  GLuint texture = 0;
  float x = 0, y = 0;  // the picture's top-left corner in the texture, pixels
  float w = 1, h = 1;  // the texture's size, pixels
};

// A GL texture holding pictures side by side, and which ones (their pixels come back from it).
struct Page {
  int width = 0, height = 0;
  int live = 0;
  std::vector<std::weak_ptr<Texture2D>> pictures;
  PageRoom room;      // where pictures shown later go
  uint64_t made = 0;  // its order among the pages made
};

// Where a frame of a sheet lies in a page: the sheet's pixels [sx, sx + w) x [sy, sy + h) at (px, py).
struct FrameSpot {
  int sx = 0, sy = 0, w = 0, h = 0;
  GLuint page = 0;
  int px = 0, py = 0;
};

// A sheet whose frames went up one by one, not whole: where each frame lies, and the pages it holds
// (one count per upload and page, as a whole picture holds its page).
struct SheetFrames {
  std::weak_ptr<Texture2D> texture;
  std::vector<FrameSpot> spots;
  std::vector<GLuint> holds;
};

// Frames of a sheet the scene shows and the GPU lacks.
struct WaitingGroup {
  std::shared_ptr<Texture2D> texture;
  std::vector<Rect> rects;  // in the sheet's pixels
};

// The part of a sheet a frame rectangle covers (a rotated frame is stored turned), whole pixels.
Rect inSheet(const Rect& rect, bool rotated) {
  const float w = rotated ? rect.size.height : rect.size.width, h = rotated ? rect.size.width : rect.size.height;
  const float x0 = std::floor(rect.origin.x), y0 = std::floor(rect.origin.y);
  return Rect(x0, y0, std::ceil(rect.origin.x + w) - x0, std::ceil(rect.origin.y + h) - y0);
}

bool covers(const Rect& outer, const Rect& inner) {
  return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
         inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
         inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

// Pages are at most this large on a side even where the GL allows more: a few pages hold every sheet.
constexpr int kLargestPageSide = 8192;
// Edge pixels repeated around each picture in a page: filtering at its edges stays inside it.
constexpr int kPageBorder = 2;
// Rows a shared page has below its pictures for those shown later (a page's texture is allocated
// whole: this is the room it keeps besides the gaps between them).
constexpr int kPageSpareRows = 160;
// Rows a shared page holds for the first glyph atlas page past those its letters fill.
constexpr int kAtlasSpareRows = 192;
// Pages kept across scenes (20 MiB): about the menu's and a level's, so going back and forth between
// them sends nothing; past it a new scene lets go of what it does not draw from.
constexpr size_t kPageBudgetPixels = size_t{5} << 20;
// Rows premultiplied and sent at a time: a small buffer instead of a copy of the whole picture.
constexpr int kUploadStripRows = 64;

Color4B premultiplied(const Color4B& c, bool premultiply) {
  if (!premultiply) return c;
  return Color4B(static_cast<uint8_t>(c.r * c.a / 255), static_cast<uint8_t>(c.g * c.a / 255),
                 static_cast<uint8_t>(c.b * c.a / 255), c.a);
}

uint32_t hashName(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
  return h;
}

std::string captionOf(const std::string& name) {
  std::string base = name;
  const size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  if (base.size() > 14) base = base.substr(0, 14);
  return base;
}

}  // namespace

struct GLRenderer::Impl {
  static unsigned nextOwner;
  static unsigned hooked;  // the renderer whose release hook and uniform sink are set
  unsigned owner = ++nextOwner;

  bool usable = false;
  int drawableW = 1, drawableH = 1;
  int viewX = 0, viewY = 0, viewW = 0, viewH = 0;  // 0 x 0: the whole drawable
  GLuint fbo = 0, fboColor = 0, fboStencil = 0;
  int targetW = 0, targetH = 0;
  Color4B clear = Color4B(0, 0, 0, 0);

  ProgramEntry basic, alphaTest, gray;
  std::map<GLProgram*, std::pair<std::shared_ptr<GLProgram>, ProgramEntry>> custom;
  // The white pixels and the disc live in the first atlas page, so shapes, placeholders and text
  // share one texture.
  Vec2 whiteUv{0.5f, 0.5f};
  float roundU0 = 0, roundV0 = 0, roundU1 = 1, roundV1 = 1;
  // The same in the first atlas page's pixels.
  Vec2 whiteAt;
  Rect discAt;
  // The first atlas page sits in a shared page once one is made, so letters, shapes and sprites
  // share a texture; until then (and once its page holds nothing else, or its letters outgrow the
  // rows the page holds for them) it has a texture of its own.
  struct AtlasHome {
    GLuint texture = 0;
    int x = 0, y = 0;
    int width = GlyphAtlas::kPageSize, height = GlyphAtlas::kPageSize;
    bool shared = false;
    int rows = GlyphAtlas::kPageSize;  // of the atlas page, from its top
  };
  AtlasHome atlasHome;
  std::vector<GLuint> retired;  // textures queued draws of this frame still name: deleted after it
  bool plain = false;  // every clip drawn in full, letters from their own texture (the reference)
  GLuint vbo = 0;  // the frame's plain vertices (one of plainBuffers)
  GLuint nothingVbo = 0;  // three vertices at one point (letDeletedGo)
  bool deletedSinceDraw = false;
  bool pagesChanged = false;  // made or let go since the last frame began

  std::vector<Vertex> vertices;
  std::vector<WideVertex> wideVertices;
  GLuint wideVbo = 0;  // and its colour-matrix ones
  // Vertex buffers taken in turn, each frame into one the GL has likely finished with; their storage
  // is kept, so a frame's vertices are copied into it instead of into fresh pages each time.
  struct StreamBuffer {
    GLuint name = 0;
    size_t capacity = 0;
  };
  static constexpr size_t kStreamBuffers = 3;
  StreamBuffer plainBuffers[kStreamBuffers], wideBuffers[kStreamBuffers];
  size_t streamTurn = 0;
  ProgramEntry colorMatrix;  // built on first use
  bool colorMatrixBuilt = false;
  size_t lastDrawnStart = 0;  // where the vertices of the last node that drew any begin
  std::vector<Command> commands;
  bool anyGlobalZ = false;
  AffineTransform projection;
  float currentGlobalZ = 0;

  // Clipping: the stencil pass in progress and the layers in use.
  int clipDepth = 0;
  bool inStencil = false;
  float stencilThreshold = 1.0f;
  // Where each open clip's commands and vertices begin, and where its content's do.
  struct ClipStart {
    size_t command = 0;
    size_t vertex = 0, wideVertex = 0;
    size_t contentVertex = 0, wideContentVertex = 0;
  };
  std::vector<ClipStart> clipStarts;

  GlyphAtlas atlas;
  std::unordered_map<const std::type_info*, Kind> kinds;  // a type's info is one object
  std::unordered_map<const ParticleSystem*, Emitter> emitters;
  std::set<std::string> loggedOnce;
  std::set<GLenum> loggedErrors;

  std::mutex releasedMutex;
  std::vector<GLuint> released;
  std::unordered_map<GLuint, Page> pages;
  std::unordered_map<const Texture2D*, SheetFrames> framed;  // sheets on the GPU by frames
  uint64_t pagesMade = 0;
  size_t mostPagePixels = 0;
  Node* scene = nullptr;  // the one being drawn
  const Node* lastScene = nullptr;  // the one drawn the frame before
  int maxPageSide = kLargestPageSide;
  size_t pageBudget = kPageBudgetPixels;

  GLFrameStats stats;
#ifdef VOQ_DUMP_BATCH_BREAKS
  std::string dumpNode;
#endif

  void logOnce(const std::string& key, const std::string& line) {
    if (loggedOnce.insert(key).second) logLine(line);
  }

  // ---- GL objects ----

  GLuint compileShader(GLenum type, const std::string& source, const std::string& name) {
    GLuint shader = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char info[1024] = {0};
      glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
      logOnce("shader:" + name, "GLRenderer: the program " + name + " does not compile: " + info);
      glDeleteShader(shader);
      return 0;
    }
    return shader;
  }

  void build(ProgramEntry& entry, const std::string& vert, const std::string& frag, const std::string& name) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vert, name);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, frag, name);
    if (!vs || !fs) {
      if (vs) glDeleteShader(vs);
      if (fs) glDeleteShader(fs);
      entry.failed = true;
      return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glBindAttribLocation(program, 2, "a_color");
    glBindAttribLocation(program, 3, "a_matrix0");
    glBindAttribLocation(program, 4, "a_matrix1");
    glBindAttribLocation(program, 5, "a_matrix2");
    glBindAttribLocation(program, 6, "a_alpha");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char info[1024] = {0};
      glGetProgramInfoLog(program, sizeof info - 1, nullptr, info);
      logOnce("link:" + name, "GLRenderer: the program " + name + " does not link: " + info);
      glDeleteProgram(program);
      entry.failed = true;
      return;
    }
    entry.id = program;
    glUseProgram(program);
    for (const char* sampler : {"u_texture", "CC_Texture0"}) {
      const GLint location = glGetUniformLocation(program, sampler);
      if (location >= 0) glUniform1i(location, 0);
    }
    const GLint mvp = glGetUniformLocation(program, "u_mvp");
    if (mvp >= 0) {
      const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      glUniformMatrix4fv(mvp, 1, GL_FALSE, identity);
    }
    entry.threshold = glGetUniformLocation(program, "u_alphaThreshold");
  }

  // The compiler's own state (its built-in functions, parsed once: megabytes in Mesa) goes between
  // the few times a program is built; the next build sets it up again.
  void releaseCompiler() { glReleaseShaderCompiler(); }

  ProgramEntry* programFor(GLProgramState* state) {
    if (!state || !state->getGLProgram()) return &basic;
    GLProgram* program = state->getGLProgram();
    auto found = custom.find(program);
    if (found == custom.end()) {
      ProgramEntry entry;
      build(entry, program->getVertexSource(), program->getFragmentSource(), "custom");
      releaseCompiler();
      found = custom.emplace(program, std::make_pair(state->getSharedProgram(), entry)).first;
    }
    return found->second.second.failed ? &basic : &found->second.second;
  }

  GLuint makeTexture(int w, int h, const unsigned char* rgba) { return makePictureTexture(w, h, rgba); }

  // A picture with no texture draws as solid white.
  Placed whitePlaced() {
    const GLuint white = atlasTexture();
    const AtlasHome& h = atlasHome;
    return {white, h.x + whiteAt.x - 0.5f, h.y + whiteAt.y - 0.5f, static_cast<float>(h.width),
            static_cast<float>(h.height)};
  }

  bool onThisRenderer(const Texture2D& texture) const {
    return texture.getName() != 0 && texture.getNameOwner() == owner;
  }

  // Uploads once per renderer. A frame's rectangle (`rect`, of `frame` when it has one) is drawn from
  // its group's place when the sheet is not up whole; anything else takes the whole sheet.
  Placed textureOf(Texture2D* texture, const Rect& rect = Rect(), bool rotated = false,
                   const SpriteFrame* frame = nullptr) {
    if (!texture || texture->isPlaceholder()) return whitePlaced();
    if (!onThisRenderer(*texture) && rect.size.width > 0 && rect.size.height > 0 && groupsUsed()) {
      const Rect area = inSheet(rect, rotated);
      if (const FrameSpot* spot = spotFor(texture, area)) return placedAt(*spot);
      if (groupable(texture, frame, area)) {
        uploadWaiting(texture, frame);
        if (const FrameSpot* spot = spotFor(texture, area)) return placedAt(*spot);
      }
    }
    if (!onThisRenderer(*texture)) uploadWaiting(texture);
    if (!onThisRenderer(*texture)) {
      logOnce("nopixels:" + texture->getPath(),
              "GLRenderer: " + texture->getPath() + " has no pixels here (another renderer holds them)");
      return whitePlaced();
    }
    const Texture2D::GpuPlace& p = texture->getGpuPlace();
    return {p.name, static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.textureWidth),
            static_cast<float>(p.textureHeight)};
  }

  // A picture not on the GPU yet goes up with every other one the scene shows that is not: what is
  // drawn together shares pages, and only what is drawn goes up (a frame of a sheet with the frames
  // an animation shows along with it, not the whole sheet). They go into the free room of the pages
  // made before when it holds them all, else into a page made for them: a page's texture is
  // allocated whole, so pages are never copied into larger ones.
  // `frame` given: the needed one is that frame, not the whole sheet.
  void uploadWaiting(Texture2D* needed, const SpriteFrame* frame = nullptr) {
    std::shared_ptr<Texture2D> self = needed->weak_from_this().lock();
    if (!self) {
      uploadAlone(*needed);  // not shared: nothing could give its pixels back, so it keeps them
      return;
    }
    std::vector<std::shared_ptr<Texture2D>> batch;
    std::vector<WaitingGroup> groups;
    if (!frame || !addFrames(self, *frame, groups)) batch.push_back(self);
    gatherWaiting(scene, batch, groups);
    std::vector<PictureSize> sizes;
    for (const auto& t : batch) sizes.push_back({t->getPixelsWide(), t->getPixelsHigh()});
    const bool atlasJoins = atlasMayJoin();
    const size_t atlasIndex = atlasJoins ? sizes.size() : SIZE_MAX;
    const int atlasRows = atlasRowsToHold();
    if (atlasJoins) sizes.push_back({GlyphAtlas::kPageSize, atlasRows});
    const size_t framesFrom = sizes.size();
    for (const WaitingGroup& g : groups)
      for (const Rect& r : g.rects) sizes.push_back({static_cast<int>(r.size.width), static_cast<int>(r.size.height)});
    std::vector<PageSpot> where = placeInRooms(sizes);
    makePagesFor(sizes, where, atlasIndex);
    for (size_t i = 0; i < batch.size(); ++i) putWhole(batch[i], where[i]);
    if (atlasJoins && where[atlasIndex].page != 0)
      moveAtlasInto(where[atlasIndex].page, where[atlasIndex].x, where[atlasIndex].y, pages[where[atlasIndex].page],
                    atlasRows);
    size_t next = framesFrom;
    for (const WaitingGroup& g : groups) {
      std::vector<FrameSpot> spots(g.rects.size());
      for (FrameSpot& spot : spots) {
        spot.page = where[next].page;
        spot.px = where[next].x;
        spot.py = where[next].y;
        ++next;
      }
      putGroupInPages(g, spots);
    }
  }

  // A picture's place in a page: its top-left corner inside its border.
  struct PageSpot {
    GLuint page = 0;
    int x = 0, y = 0, border = 0;
  };

  // Tallest first, each picture into the free room of the newest page that holds it with its border,
  // or none of them: pictures shown together that do not all fit go into a page of their own
  // together (a screen's pictures are not strewn over the rooms of the pages before it).
  std::vector<PageSpot> placeInRooms(const std::vector<PictureSize>& sizes) {
    std::vector<PageSpot> where(sizes.size());
    std::vector<std::pair<uint64_t, GLuint>> newestFirst;
    for (const auto& [name, page] : pages)
      if (!page.room.empty()) newestFirst.push_back({page.made, name});
    if (newestFirst.empty()) return where;
    std::sort(newestFirst.rbegin(), newestFirst.rend());
    std::vector<PageRoom> rooms;
    for (const auto& [made, name] : newestFirst) rooms.push_back(pages[name].room);
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sizes[a].height > sizes[b].height; });
    const int b = kPageBorder;
    for (size_t index : order) {
      for (size_t i = 0; i < rooms.size() && where[index].page == 0; ++i) {
        PageRect taken;
        if (rooms[i].take(sizes[index].width + 2 * b, sizes[index].height + 2 * b, taken))
          where[index] = {newestFirst[i].second, taken.x + b, taken.y + b, b};
      }
      if (where[index].page == 0) return std::vector<PageSpot>(sizes.size());
    }
    for (size_t i = 0; i < rooms.size(); ++i) pages[newestFirst[i].second].room = std::move(rooms[i]);
    return where;
  }

  // Pages for the pictures no room holds, planned to hold just them; what a plan leaves free is
  // the room of its page. The atlas alone gets none: it keeps a texture of its own.
  void makePagesFor(const std::vector<PictureSize>& sizes, std::vector<PageSpot>& where, size_t atlasIndex) {
    std::vector<size_t> rest;
    std::vector<PictureSize> restSizes;
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (where[i].page != 0) continue;
      rest.push_back(i);
      restSizes.push_back(sizes[i]);
    }
    if (rest.empty()) return;
    for (TexturePagePlan& plan : planTexturePages(restSizes, maxPageSide, kPageBorder)) {
      if (plan.spots.size() == 1 && rest[plan.spots[0].index] == atlasIndex) continue;
      const bool shared = plan.spots.size() > 1 || plan.spots[0].border > 0;
      if (shared) plan.height = std::min(maxPageSide, plan.height + kPageSpareRows);
      const GLuint name = makePage(plan.width, plan.height);
      Page& page = pages[name];
      if (shared) page.room = PageRoom::leftBy(plan, restSizes);
      for (const TexturePagePlan::Spot& spot : plan.spots) where[rest[spot.index]] = {name, spot.x, spot.y, spot.border};
    }
  }

  size_t pagePixels() const {
    size_t total = 0;
    for (const auto& [name, page] : pages) total += static_cast<size_t>(page.width) * page.height;
    return total;
  }

  GLuint makePage(int width, int height) {
    const GLuint name = makeTexture(width, height, nullptr);
    Page& page = pages[name];
    page.width = width;
    page.height = height;
    page.made = ++pagesMade;
    pagesChanged = true;
    mostPagePixels = std::max(mostPagePixels, pagePixels());
    return name;
  }

  // Each picture's CPU copy goes right after its own upload, so the pixels are never held twice.
  void putWhole(const std::shared_ptr<Texture2D>& t, const PageSpot& spot) {
    Page& page = pages[spot.page];
    putInPage(*t, spot.page, spot.x, spot.y, spot.border, page);
    page.pictures.push_back(t);
    ++page.live;
    t->releasePixels();
    ++stats.picturesSent;
  }

  // ---- frames ----

  // A reference renderer (plain, or pages too small for borders) keeps whole sheets.
  bool groupsUsed() const { return !plain && maxPageSide >= 256; }

  // A sheet kept encoded goes up by frames: decoded by rows here, or from its pixels when it was
  // decoded ahead (off the game thread).
  bool groupable(const Texture2D* texture, const SpriteFrame* frame, const Rect& area) const {
    return frame && frame->getTexture() == texture && texture->isEncoded() &&
           covers(inSheet(frame->getRect(), frame->isRotated()), area);
  }

  // A frame of the sheet that the frame cache holds and a page could take is not up yet.
  bool framesLeftToSend(const Texture2D& t) {
    const Rect sheet(0, 0, t.getPixelsWide(), t.getPixelsHigh());
    for (const std::shared_ptr<SpriteFrame>& frame : SpriteFrameCache::getInstance()->framesOf(&t)) {
      const Rect r = inSheet(frame->getRect(), frame->isRotated());
      if (covers(sheet, r) && r.size.width + 2 * kPageBorder <= maxPageSide &&
          r.size.height + 2 * kPageBorder <= maxPageSide && !spotFor(&t, r))
        return true;
    }
    return false;
  }

  // The sheet's frames, unless the sheet has gone (a new one may have its address): then its pages
  // are let go.
  SheetFrames* framesOf(const Texture2D* texture) {
    auto found = framed.find(texture);
    if (found == framed.end()) return nullptr;
    if (found->second.texture.lock().get() == texture) return &found->second;
    for (GLuint page : found->second.holds) dropFromPage(page);
    framed.erase(found);
    return nullptr;
  }

  const FrameSpot* spotFor(const Texture2D* texture, const Rect& area) {
    SheetFrames* frames = framesOf(texture);
    if (!frames) return nullptr;
    for (const FrameSpot& spot : frames->spots)
      if (covers(Rect(spot.sx, spot.sy, spot.w, spot.h), area)) return &spot;
    return nullptr;
  }

  Placed placedAt(const FrameSpot& spot) const {
    const Page& page = pages.at(spot.page);
    return {spot.page, static_cast<float>(spot.px - spot.sx), static_cast<float>(spot.py - spot.sy),
            static_cast<float>(page.width), static_cast<float>(page.height)};
  }

  // The frame, and the frames an animation shows along with it (they follow one another on one
  // sprite, a frame or so apart), unless they are up or waiting already. False when the frame cannot
  // go up by itself (a page cannot hold it with its border): the whole sheet goes instead.
  bool addFrames(const std::shared_ptr<Texture2D>& texture, const SpriteFrame& frame, std::vector<WaitingGroup>& out) {
    const Rect sheet(0, 0, texture->getPixelsWide(), texture->getPixelsHigh());
    auto fits = [&](const Rect& r) {
      return covers(sheet, r) && r.size.width >= 1 && r.size.height >= 1 &&
             r.size.width + 2 * kPageBorder <= maxPageSide && r.size.height + 2 * kPageBorder <= maxPageSide;
    };
    const Rect own = inSheet(frame.getRect(), frame.isRotated());
    if (!fits(own)) return false;
    auto group = std::find_if(out.begin(), out.end(), [&](const WaitingGroup& g) { return g.texture == texture; });
    if (group == out.end()) group = out.insert(out.end(), WaitingGroup{texture, {}});
    auto add = [&](const Rect& r) {
      if (spotFor(texture.get(), r)) return;
      for (const Rect& waiting : group->rects)
        if (covers(waiting, r)) return;
      group->rects.push_back(r);
    };
    add(own);
    for (const std::shared_ptr<SpriteFrame>& shown : AnimationCache::getInstance()->framesShownWith(frame)) {
      if (shown->getTexture() != texture.get()) continue;
      const Rect r = inSheet(shown->getRect(), shown->isRotated());
      if (fits(r)) add(r);
    }
    if (group->rects.empty()) out.erase(group);
    return true;
  }

  // A frame on its way up: the framed rows [first, first + count) held, sent a strip at a time.
  struct FrameRows {
    std::vector<unsigned char> rows;
    int first = 0, count = 0;
  };

  // Each frame into its spot with the sheet's own pixels around it (its edge repeated past the
  // sheet's edge), so filtering near a frame's edge reads what the whole sheet gives. The sheet is
  // decoded a row at a time, and each frame goes up a strip of rows at a time.
  void putGroupInPages(const WaitingGroup& g, std::vector<FrameSpot>& spots) {
    Texture2D& t = *g.texture;
    const int sheetW = t.getPixelsWide(), sheetH = t.getPixelsHigh(), b = kPageBorder;
    ImageRows decoder;
    const std::vector<unsigned char>& bytes = *t.getEncoded();
    const bool decodedAhead = t.hasPixels();
    const bool byRows = !decodedAhead && decoder.open(bytes.data(), bytes.size()) &&
                        decoder.getWidth() == sheetW && decoder.getHeight() == sheetH;
    const std::vector<unsigned char>* whole = byRows ? nullptr : &t.getPixels();
    std::vector<FrameRows> held(spots.size());
    stats.picturesSent += static_cast<unsigned>(spots.size());
    int lastRow = 0;
    for (size_t i = 0; i < spots.size(); ++i) {
      spots[i].sx = static_cast<int>(g.rects[i].origin.x);
      spots[i].sy = static_cast<int>(g.rects[i].origin.y);
      spots[i].w = static_cast<int>(g.rects[i].size.width);
      spots[i].h = static_cast<int>(g.rects[i].size.height);
      lastRow = std::max(lastRow, std::min(sheetH - 1, spots[i].sy + spots[i].h - 1 + b));
    }
    std::vector<unsigned char> row(static_cast<size_t>(sheetW) * 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int r = 0; r <= lastRow; ++r) {
      const unsigned char* from = nullptr;
      if (byRows) {
        if (!decoder.next(row.data())) {
          logOnce("damaged:" + t.getPath(), "GLRenderer: " + t.getPath() + " is damaged; drawn as far as it reads");
          std::fill(row.begin(), row.end(), 0);
        }
        from = row.data();
      } else {
        if (whole->empty()) break;
        from = whole->data() + static_cast<size_t>(r) * sheetW * 4;
      }
      for (size_t i = 0; i < spots.size(); ++i) putFrameRow(spots[i], held[i], from, sheetW, sheetH, r);
    }
    framesOf(&t);  // a gone sheet's entry at the same address lets its pages go first
    SheetFrames& frames = framed[&t];
    if (frames.texture.expired()) frames.texture = g.texture;
    std::set<GLuint> pagesHeld;
    for (const FrameSpot& spot : spots) {
      frames.spots.push_back(spot);
      pagesHeld.insert(spot.page);
    }
    for (GLuint page : pagesHeld) {
      frames.holds.push_back(page);
      ++pages[page].live;
    }
    // Pixels decoded ahead serve the sheet's later frames too, until the last is up; pixels this
    // upload decoded whole (a file not read by rows) go at once.
    if (!byRows && !(decodedAhead && framesLeftToSend(t))) t.releasePixels();
  }

  // Sheet row `r` into the framed rows it gives the frame; a strip goes up once full, and the last
  // with the frame's last row.
  void putFrameRow(const FrameSpot& spot, FrameRows& held, const unsigned char* row, int sheetW, int sheetH, int r) {
    const int b = kPageBorder, top = spot.sy - b, fw = spot.w + 2 * b, fh = spot.h + 2 * b;
    const int firstRow = r == 0 ? 0 : r - top, lastRow = r == sheetH - 1 ? fh - 1 : r - top;
    const int j0 = std::max(firstRow, 0), j1 = std::min(lastRow, fh - 1);
    if (j0 > j1) return;
    const size_t rowBytes = static_cast<size_t>(fw) * 4;
    if (held.rows.empty()) held.rows.resize(rowBytes * std::min(fh, kUploadStripRows));
    for (int j = j0; j <= j1; ++j) {
      if (held.count == 0) held.first = j;
      unsigned char* to = &held.rows[static_cast<size_t>(held.count) * rowBytes];
      if (j > j0 && held.count > 0)
        std::memcpy(to, to - rowBytes, rowBytes);  // the sheet's edge row again
      else
        premultipliedSpan(row, sheetW, spot.sx - b, fw, to);
      ++held.count;
      if (held.count < kUploadStripRows && j < fh - 1) continue;
      glBindTexture(GL_TEXTURE_2D, spot.page);
      glTexSubImage2D(GL_TEXTURE_2D, 0, spot.px - b, spot.py - b + held.first, fw, held.count, GL_RGBA,
                      GL_UNSIGNED_BYTE, held.rows.data());
      held.count = 0;
    }
    if (j1 == fh - 1) std::vector<unsigned char>().swap(held.rows);
  }

  // Sheets gone let go of the pages their groups hold.
  void dropGoneSheets() {
    for (auto it = framed.begin(); it != framed.end();) {
      if (!it->second.texture.expired()) {
        ++it;
        continue;
      }
      const std::vector<GLuint> holds = it->second.holds;
      it = framed.erase(it);
      for (GLuint page : holds) dropFromPage(page);
    }
  }

  bool waiting(const Texture2D& t) const { return !t.isPlaceholder() && t.canGivePixels() && !onThisRenderer(t); }

  // Every picture `node` and what is under it draw from: the texture, the frame when it draws one,
  // the part of the texture drawn. What is hidden is left out unless `hiddenToo`, and with it what
  // is drawn without being a child: the scenes a transition shows, a clip's stencil.
  template <typename Visit>
  static void forEachPicture(Node* node, bool hiddenToo, const Visit& visit) {
    if (!node || (!hiddenToo && !node->isVisible())) return;
    if (auto* transition = dynamic_cast<TransitionScene*>(node); transition && hiddenToo) {
      forEachPicture(transition->getOutScene(), hiddenToo, visit);
      forEachPicture(transition->getInScene(), hiddenToo, visit);
    }
    if (auto* clip = dynamic_cast<ClippingNode*>(node); clip && hiddenToo) forEachPicture(clip->getStencil(), hiddenToo, visit);
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
      visit(sprite->getTexture(), sprite->getSpriteFrame(), sprite->getTextureRect(), sprite->isTextureRectRotated());
    } else if (auto* s9 = dynamic_cast<ui::Scale9Sprite*>(node)) {
      if (SpriteFrame* f = s9->getSpriteFrame()) visit(f->getTexture(), f, f->getRect(), f->isRotated());
    } else if (auto* particles = dynamic_cast<ParticleSystem*>(node)) {
      SpriteFrame* f = particles->getDisplayFrame();
      visit(particles->getTexture(), f, f ? f->getRect() : Rect(), f && f->isRotated());
    } else if (auto* timer = dynamic_cast<ProgressTimer*>(node)) {
      if (Sprite* s = timer->getSprite())
        visit(s->getTexture(), s->getSpriteFrame(), s->getTextureRect(), s->isTextureRectRotated());
    }
    if (auto* widget = dynamic_cast<ProtectedNode*>(node))
      for (Node* part : widget->getProtectedChildren()) forEachPicture(part, hiddenToo, visit);
    for (Node* child : node->getChildren()) forEachPicture(child, hiddenToo, visit);
  }

  // The pictures the scene shows that this renderer does not have yet: a frame (and those an
  // animation shows with it) where the node draws a frame, else the whole sheet. What is hidden
  // waits until it is shown.
  void gatherWaiting(Node* node, std::vector<std::shared_ptr<Texture2D>>& out, std::vector<WaitingGroup>& groups) {
    forEachPicture(node, false, [&](Texture2D* t, const SpriteFrame* frame, const Rect& rect, bool rotated) {
      if (!t || !waiting(*t)) return;
      std::shared_ptr<Texture2D> shared = t->weak_from_this().lock();
      if (!shared) return;
      const bool asFrame = groupsUsed() && rect.size.width > 0 && rect.size.height > 0;
      if (asFrame && spotFor(t, inSheet(rect, rotated))) return;
      if (asFrame && groupable(t, frame, inSheet(rect, rotated)) && addFrames(shared, *frame, groups)) return;
      if (std::find(out.begin(), out.end(), shared) == out.end()) out.push_back(std::move(shared));
    });
  }

  // A new scene is about to be drawn, with pages past their budget: the pages that hold only sheets'
  // frames, none of which it draws (hidden parts counted: they may show any moment), are let go
  // before it makes its own. The frames go up again if shown again (their sheets are kept encoded);
  // a page holding a picture without a copy elsewhere, or the letters' atlas, stays.
  void leavePagesOnlyOthersDrew(Node* next) {
    std::set<GLuint> used;
    forEachPicture(next, true, [&](Texture2D* t, const SpriteFrame*, const Rect& rect, bool rotated) {
      if (!t) return;
      if (onThisRenderer(*t)) used.insert(t->getGpuPlace().name);
      if (rect.size.width > 0 && rect.size.height > 0)
        if (const FrameSpot* spot = spotFor(t, inSheet(rect, rotated))) used.insert(spot->page);
    });
    std::map<GLuint, int> frameHolds;
    for (const auto& [sheet, frames] : framed)
      for (GLuint page : frames.holds) ++frameHolds[page];
    std::vector<GLuint> leaving;
    for (const auto& [name, held] : frameHolds) {
      auto page = pages.find(name);
      if (page != pages.end() && page->second.live == held && !used.count(name)) leaving.push_back(name);
    }
    for (GLuint name : leaving) {
      int holds = 0;
      for (auto& [sheet, frames] : framed) {
        std::vector<FrameSpot>& spots = frames.spots;
        spots.erase(std::remove_if(spots.begin(), spots.end(), [name](const FrameSpot& s) { return s.page == name; }),
                    spots.end());
        holds += static_cast<int>(std::count(frames.holds.begin(), frames.holds.end(), name));
        frames.holds.erase(std::remove(frames.holds.begin(), frames.holds.end(), name), frames.holds.end());
      }
      for (int i = 0; i < holds; ++i) dropFromPage(name);
    }
    for (auto it = framed.begin(); it != framed.end();)
      it = it->second.spots.empty() && it->second.holds.empty() ? framed.erase(it) : std::next(it);
  }

  // Pictures gone since the last frame leave their pages.
  void dropReleased() {
    std::lock_guard<std::mutex> lock(releasedMutex);
    if (usable) {
      for (GLuint name : released) dropFromPage(name);
      dropGoneSheets();
    }
    released.clear();
  }

  void uploadAlone(Texture2D& texture) {
    const GLuint name = makePage(texture.getPixelsWide(), texture.getPixelsHigh());
    Page& page = pages[name];
    page.live = 1;
    ++stats.picturesSent;
    putInPage(texture, name, 0, 0, 0, page);
  }

  // A picture kept encoded is decoded here, straight into the strips when it can be, else whole (and
  // then let go by the caller right after).
  void putInPage(Texture2D& t, GLuint name, int x, int y, int border, const Page& page) {
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t.hasPixels() || !t.isEncoded() || !putRowsInPage(t, x, y, border)) putPixelsInPage(t, x, y, border);
    Texture2D::GpuPlace place;
    place.name = name;
    place.owner = owner;
    place.x = x;
    place.y = y;
    place.textureWidth = page.width;
    place.textureHeight = page.height;
    t.setGpuPlace(place);
  }

  void putPixelsInPage(const Texture2D& t, int x, int y, int border) {
    const int w = t.getPixelsWide(), h = t.getPixelsHigh(), framedH = h + 2 * border;
    const std::vector<unsigned char>& pixels = t.getPixels();
    for (int row = 0; !pixels.empty() && row < framedH; row += kUploadStripRows) {
      const int rows = std::min(kUploadStripRows, framedH - row);
      const std::vector<unsigned char> strip = premultipliedRowsWithBorder(pixels.data(), w, h, border, row, rows);
      glTexSubImage2D(GL_TEXTURE_2D, 0, x - border, y - border + row, w + 2 * border, rows, GL_RGBA,
                      GL_UNSIGNED_BYTE, strip.data());
    }
  }

  // The picture decoded a row at a time into its strips; false (nothing sent) when its file is not
  // of a kind decoded that way.
  bool putRowsInPage(const Texture2D& t, int x, int y, int border) {
    const int w = t.getPixelsWide(), h = t.getPixelsHigh(), framedH = h + 2 * border;
    ImageRows rows;
    const std::vector<unsigned char>& bytes = *t.getEncoded();
    if (!rows.open(bytes.data(), bytes.size()) || rows.getWidth() != w || rows.getHeight() != h) return false;
    FramedStrips strips(w, h, border, [&rows](unsigned char* out) { return rows.next(out); });
    std::vector<unsigned char> strip;
    for (int row = 0; row < framedH; row += kUploadStripRows) {
      const int count = std::min(kUploadStripRows, framedH - row);
      if (!strips.strip(row, count, strip)) {
        logOnce("damaged:" + t.getPath(), "GLRenderer: " + t.getPath() + " is damaged; drawn as far as it reads");
        break;
      }
      glTexSubImage2D(GL_TEXTURE_2D, 0, x - border, y - border + row, w + 2 * border, count, GL_RGBA,
                      GL_UNSIGNED_BYTE, strip.data());
    }
    return true;
  }

  // A picture gone: its page goes with the last of its pictures.
  void dropFromPage(GLuint name) {
    auto found = pages.find(name);
    if (found == pages.end()) return;
    --found->second.live;
    if (found->second.live == 1 && atlasHome.shared && atlasHome.texture == name) {
      moveAtlasOut();
      --found->second.live;
    }
    if (found->second.live > 0) return;
    glDeleteTextures(1, &name);
    pages.erase(found);
    deletedSinceDraw = pagesChanged = true;
  }

  // The context is going: the pictures still alive take their pixels back from their pages, unless
  // the game has ended (nothing draws them again).
  void givePixelsBack(bool readBack) {
    for (auto& [name, page] : pages) {
      if (!readBack) {
        for (const std::weak_ptr<Texture2D>& weak : page.pictures)
          if (std::shared_ptr<Texture2D> t = weak.lock(); t && t->getName() == name && t->getNameOwner() == owner)
            t->setGpuPlace(Texture2D::GpuPlace());
        glDeleteTextures(1, &name);
        continue;
      }
      std::vector<unsigned char> rgba;
      for (const std::weak_ptr<Texture2D>& weak : page.pictures) {
        std::shared_ptr<Texture2D> t = weak.lock();
        if (!t || t->getName() != name || t->getNameOwner() != owner) continue;
        if (t->isEncoded()) {  // decoded again from its file's bytes when next drawn
          t->setGpuPlace(Texture2D::GpuPlace());
          continue;
        }
        if (rgba.empty()) {
          rgba.resize(static_cast<size_t>(page.width) * page.height * 4);
          glBindTexture(GL_TEXTURE_2D, name);
          glPixelStorei(GL_PACK_ALIGNMENT, 1);
          glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        }
        const Texture2D::GpuPlace place = t->getGpuPlace();
        const size_t row = static_cast<size_t>(t->getPixelsWide()) * 4;
        std::vector<unsigned char> own(row * t->getPixelsHigh());
        for (int y = 0; y < t->getPixelsHigh(); ++y)
          std::memcpy(&own[y * row], &rgba[(static_cast<size_t>(place.y + y) * page.width + place.x) * 4], row);
        t->restorePixels(unpremultiplied(own.data(), own.size()));
        t->setGpuPlace(Texture2D::GpuPlace());
      }
      glDeleteTextures(1, &name);
    }
    pages.clear();
    framed.clear();  // sheets up by groups are kept encoded: decoded again when next drawn
  }

  // Only what was placed since the last time goes up. A page's texture is made when something first
  // draws from it (see atlasPageTexture), with what was placed so far.
  void uploadAtlas() {
    for (GlyphAtlas::Page& page : atlas.pages()) {
      if (&page == &atlas.pages().front() && atlasHome.shared)
        sendAtlasWaiting(atlasHome.texture, atlasHome.x, atlasHome.y, page, atlasHome.rows);
      else if (page.texture != 0)
        sendAtlasWaiting(page.texture, 0, 0, page);
    }
  }

  GLuint atlasPageTexture(size_t index) {
    GlyphAtlas::Page& page = atlas.pages()[index];
    if (page.texture != 0 || !usable) return page.texture;
    page.texture = makeTexture(GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, nullptr);
    sendAtlasWaiting(page.texture, 0, 0, page);
    if (index == 0) {
      atlasHome.texture = page.texture;
      placeAtlasUvs();
    }
    return page.texture;
  }

  // The first atlas page's texture (shapes and placeholders draw its white pixels).
  GLuint atlasTexture() { return atlasHome.texture != 0 ? atlasHome.texture : atlasPageTexture(0); }

  // ---- the first atlas page in a shared page ----

  // Only once something draws from it, or the scene about to be drawn will: a screen of pictures
  // alone (the splash) neither sends it nor makes its page larger.
  bool atlasMayJoin() {
    return !plain && !atlasHome.shared && maxPageSide >= GlyphAtlas::kPageSize + 2 * kPageBorder &&
           (atlasHome.texture != 0 || drawsFromAtlas(scene));
  }

  // Letters, shapes or placeholders anywhere in the tree (a guess erring towards yes: it only decides
  // which page the atlas goes into).
  bool drawsFromAtlas(Node* node) {
    if (!node) return false;
    const Kind kind = kindOf(*node);
    if (kind == Kind::LETTER || kind == Kind::LABEL || kind == Kind::DRAWNODE || dynamic_cast<LayerColor*>(node))
      return true;
    if (kind == Kind::SPRITE) {
      const Texture2D* texture = static_cast<Sprite*>(node)->getTexture();
      if (!texture || texture->isPlaceholder()) return true;
    }
    if (kind == Kind::SCALE9 && !static_cast<ui::Scale9Sprite*>(node)->getSpriteFrame()) return true;
    for (Node* child : node->getChildren())
      if (drawsFromAtlas(child)) return true;
    return false;
  }

  // What waits in an atlas page into `texture`, the page's top-left corner at (x, y); letters past
  // the `rows` the texture holds for it keep waiting (they would land on its neighbours).
  void sendAtlasWaiting(GLuint texture, int x, int y, GlyphAtlas::Page& page, int rows = GlyphAtlas::kPageSize) {
    if (!page.changed()) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const GlyphAtlas::Block& block : GlyphAtlas::takeWaiting(page, rows))
      glTexSubImage2D(GL_TEXTURE_2D, 0, x + block.x, y + block.y, block.width, block.height, GL_RGBA,
                      GL_UNSIGNED_BYTE, block.rgba.data());
  }

  // The first atlas page's filled rows (at most `held`: those its source holds) from one texture
  // to another, on the GPU (exact: no filtering).
  void copyAtlasRows(GLuint from, int fromX, int fromY, GLuint to, int toX, int toY, int held) {
    const int rows = std::min(atlas.pages().front().usedRows, held);
    if (rows <= 0) return;
    GLuint readFrom = 0;
    glGenFramebuffers(1, &readFrom);
    glBindFramebuffer(GL_FRAMEBUFFER, readFrom);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from, 0);
    glBindTexture(GL_TEXTURE_2D, to);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, toX, toY, fromX, fromY, GlyphAtlas::kPageSize, rows);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glDeleteFramebuffers(1, &readFrom);
  }

  // The rows of the first atlas page a shared page holds for it: those in use and room for more
  // letters (a page's texture is allocated whole, and most screens fill a few dozen rows).
  int atlasRowsToHold() {
    const int used = atlas.pages().empty() ? 0 : atlas.pages().front().usedRows;
    return std::min(GlyphAtlas::kPageSize, (used + kAtlasSpareRows + 63) / 64 * 64);
  }

  // Letters already queued this frame read the page's own texture: it gets what they need and goes
  // after the frame. The page holds `rows` rows of it.
  void moveAtlasInto(GLuint name, int x, int y, Page& page, int rows) {
    uploadAtlas();
    GlyphAtlas::Page& first = atlas.pages().front();
    if (first.texture != 0) {
      copyAtlasRows(first.texture, 0, 0, name, x, y, rows);
      retired.push_back(first.texture);
    }
    first.texture = name;
    atlasHome = {name, x, y, page.width, page.height, true, rows};
    sendAtlasWaiting(name, x, y, first, rows);
    ++page.live;
    placeAtlasUvs();
  }

  // A letter lies past the rows its shared page holds for the atlas: the letters queued so far get
  // their rows there, and the atlas page takes a texture of its own (the next page made may take it
  // in again, with more rows).
  void atlasOutgrowsHome() {
    const GLuint home = atlasHome.texture;
    uploadAtlas();
    moveAtlasOut();
    auto found = pages.find(home);
    if (found == pages.end() || --found->second.live > 0) return;
    retired.push_back(home);  // queued draws of this frame may still name it
    pages.erase(found);
  }

  // Its page is left with nothing else, or a letter outgrew it: the atlas page takes a texture of
  // its own again (what still waits goes up there with the next upload).
  void moveAtlasOut() {
    GlyphAtlas::Page& first = atlas.pages().front();
    first.texture = makeTexture(GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, nullptr);
    copyAtlasRows(atlasHome.texture, atlasHome.x, atlasHome.y, first.texture, 0, 0, atlasHome.rows);
    atlasHome = AtlasHome();
    atlasHome.texture = first.texture;
    placeAtlasUvs();
  }

  void placeAtlasUvs() {
    const AtlasHome& h = atlasHome;
    const float w = static_cast<float>(h.width), hgt = static_cast<float>(h.height);
    whiteUv = Vec2((h.x + whiteAt.x) / w, (h.y + whiteAt.y) / hgt);
    roundU0 = (h.x + discAt.origin.x + 0.5f) / w;
    roundV0 = (h.y + discAt.origin.y + 0.5f) / hgt;
    roundU1 = (h.x + discAt.origin.x + discAt.size.width - 0.5f) / w;
    roundV1 = (h.y + discAt.origin.y + discAt.size.height - 0.5f) / hgt;
  }

  void dropRetired() {
    if (retired.empty()) return;
    glDeleteTextures(static_cast<GLsizei>(retired.size()), retired.data());
    deletedSinceDraw = pagesChanged = true;
    retired.clear();
  }

  // A driver may keep a deleted texture until a draw binds another (Mesa's last draw state holds
  // it): pages let go before a frame would live on while the frame makes its new ones. A draw of
  // nothing (three vertices at one point), from a texture still in use (the state the driver has
  // compiled for), lets them go first.
  void letDeletedGo() {
    if (!deletedSinceDraw || !basic.id) return;
    deletedSinceDraw = false;
    GLuint live = atlasHome.texture;
    if (live == 0 && !pages.empty()) live = pages.begin()->first;  // with neither, no texture is named
    if (!nothingVbo) {
      const Vertex none[3] = {};
      glGenBuffers(1, &nothingVbo);
      glBindBuffer(GL_ARRAY_BUFFER, nothingVbo);
      glBufferData(GL_ARRAY_BUFFER, sizeof none, none, GL_STATIC_DRAW);
    }
    const GLuint streamed = vbo;
    vbo = nothingVbo;
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    useVertexLayout(false);
    vbo = streamed;
    glUseProgram(basic.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, live);
    glEnable(GL_BLEND);
    setBlend(BlendFunc::ALPHA_PREMULTIPLIED);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  // ---- clipping ----

  void openClip(const Command& begin) {
    clipStarts.push_back({commands.size(), vertices.size(), wideVertices.size(), 0, 0});
    commands.push_back(begin);
  }

  void openClipContent(const Command& content) {
    clipStarts.back().contentVertex = vertices.size();
    clipStarts.back().wideContentVertex = wideVertices.size();
    commands.push_back(content);
  }

  struct Bounds {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool empty() const { return x0 > x1; }
    void add(const Vertex& v) {
      x0 = std::min(x0, v.x);
      x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y);
      y1 = std::max(y1, v.y);
    }
  };

  Bounds boundsOf(size_t from, size_t to, size_t wideFrom, size_t wideTo) const {
    Bounds b;
    for (size_t i = from; i < to; ++i) b.add(vertices[i]);
    for (size_t i = wideFrom; i < wideTo; ++i) b.add(wideVertices[i].base);
    return b;
  }

  // Content that lands nowhere inside its stencil's bounds (a light sweep waiting beside its button)
  // shows nothing, nor does an empty content, nor an empty stencil that shows only what it covers.
  bool clipShowsNothing(const ClipStart& start, bool inverted) const {
    const Bounds content =
        boundsOf(start.contentVertex, vertices.size(), start.wideContentVertex, wideVertices.size());
    if (content.empty()) return true;
    if (inverted) return false;
    const Bounds stencil = boundsOf(start.vertex, start.contentVertex, start.wideVertex, start.wideContentVertex);
    if (stencil.empty()) return true;
    return content.x1 <= stencil.x0 || stencil.x1 <= content.x0 || content.y1 <= stencil.y0 ||
           stencil.y1 <= content.y0;
  }

  // The clip's commands go when it shows nothing, so it costs no draws and what is drawn before and
  // after it may merge; otherwise its end is queued.
  void closeClip(const Command& end, bool inverted) {
    const ClipStart start = clipStarts.back();
    clipStarts.pop_back();
    if (!plain && clipShowsNothing(start, inverted)) {
      commands.resize(start.command);
      vertices.resize(start.vertex);
      wideVertices.resize(start.wideVertex);
      return;
    }
    commands.push_back(end);
  }

  // ---- queueing ----

  Command& commandFor(GLuint texture, ProgramEntry* program, const BlendFunc& blend,
                      const std::shared_ptr<GLProgramState>& state) {
    if (inStencil) {
      program = stencilThreshold < 1.0f ? &alphaTest : &basic;
    }
    if (currentGlobalZ != 0) anyGlobalZ = true;
    if (!commands.empty()) {
      Command& last = commands.back();
      if (last.type == CommandType::DRAW && !last.wide && last.texture == texture && last.program == program &&
          last.blend == blend && last.state == state && last.globalZ == currentGlobalZ &&
          last.threshold == stencilThreshold && last.first + last.count == vertices.size()) {
        return last;
      }
    }
#ifdef VOQ_DUMP_BATCH_BREAKS
    // Built with this defined, each frame lists why every new draw did not join the one before.
    if (!commands.empty()) {
      Command& last = commands.back();
      std::string why;
      if (last.type != CommandType::DRAW) why += " clip";
      if (last.texture != texture) why += " texture";
      if (last.program != program) why += " program";
      if (!(last.blend == blend)) why += " blend";
      if (last.state != state) why += " state";
      if (last.globalZ != currentGlobalZ) why += " z";
      if (last.threshold != stencilThreshold) why += " threshold";
      fprintf(stderr, "BREAK %zu:%s tex %u->%u node=%s\n", commands.size(), why.c_str(), last.texture, texture,
              dumpNode.c_str());
    }
#endif
    Command command;
    command.texture = texture;
    command.program = program;
    command.state = state;
    command.blend = blend;
    command.globalZ = currentGlobalZ;
    command.threshold = inStencil ? stencilThreshold : 1.0f;
    command.first = static_cast<uint32_t>(vertices.size());
    commands.push_back(std::move(command));
    ++stats.commands;
    return commands.back();
  }

  void push(const AffineTransform& m, const Vec2& p, const Vec2& uv, const Color4B& c) {
    const Vec2 q = m.apply(p);
    vertices.push_back({q.x, q.y, uv.x, uv.y, c.r, c.g, c.b, c.a});
  }

  void quad(Command& command, const AffineTransform& m, const Quad& q, const Color4B& c) {
    push(m, q.bl, q.uvBl, c);
    push(m, q.br, q.uvBr, c);
    push(m, q.tl, q.uvTl, c);
    push(m, q.br, q.uvBr, c);
    push(m, q.tr, q.uvTr, c);
    push(m, q.tl, q.uvTl, c);
    command.count += 6;
  }

  void solidQuad(Command& command, const AffineTransform& m, float x0, float y0, float x1, float y1,
                 const Color4B& c) {
    const Vec2 uv = whiteUv;
    quad(command, m, {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, uv, uv, uv, uv}, c);
  }

  void triangle(Command& command, const AffineTransform& m, const Vec2& a, const Vec2& b, const Vec2& c,
                const Color4B& color) {
    const Vec2 uv = whiteUv;
    push(m, a, uv, color);
    push(m, b, uv, color);
    push(m, c, uv, color);
    command.count += 3;
  }

  // A point of a frame's picture (x right, y down from its top, unrotated) to texture coordinates.
  static Vec2 atlasUv(const Placed& p, const Rect& rect, bool rotated, float ix, float iy) {
    if (rotated) return Vec2((p.x + rect.origin.x + rect.size.height - iy) / p.w, (p.y + rect.origin.y + ix) / p.h);
    return Vec2((p.x + rect.origin.x + ix) / p.w, (p.y + rect.origin.y + iy) / p.h);
  }

  // The part [ix0, ix1] x [iy0, iy1] of the picture onto the node rectangle [x0, x1] x [y0, y1].
  static Quad pictureQuad(const Placed& p, const Rect& rect, bool rotated, float x0, float y0, float x1,
                          float y1, float ix0, float iy0, float ix1, float iy1) {
    Quad q;
    q.bl = {x0, y0};
    q.br = {x1, y0};
    q.tl = {x0, y1};
    q.tr = {x1, y1};
    q.uvBl = atlasUv(p, rect, rotated, ix0, iy1);
    q.uvBr = atlasUv(p, rect, rotated, ix1, iy1);
    q.uvTl = atlasUv(p, rect, rotated, ix0, iy0);
    q.uvTr = atlasUv(p, rect, rotated, ix1, iy0);
    return q;
  }

  Color4B nodeColor(const Node& node, const BlendFunc& blend) const {
    return premultiplied(Color4B(node.getDisplayedColor(), node.getDisplayedOpacity()),
                         blend.src == BLEND_ONE);
  }

  // ---- colour-matrix sprites ----

  ProgramEntry* colorMatrixProgram() {
    if (!colorMatrixBuilt) {
      colorMatrixBuilt = true;
      build(colorMatrix, kColorMatrixVert, kColorMatrixFrag, "colour matrix");
      releaseCompiler();
    }
    return colorMatrix.failed || colorMatrix.id == 0 ? nullptr : &colorMatrix;
  }

  // The matrix and alpha the state's own program would be given, read through the sink.
  bool colorMatrixOf(GLProgramState& state, float (&matrix)[9], float& alpha) {
    GLProgram* program = state.getGLProgram();
    sink->capture = true;
    sink->program = program;
    sink->matrixAt = program->getUniformLocation(program->colorMatrixUniform());
    sink->alphaAt = program->getUniformLocation(program->alphaUniform());
    sink->gotMatrix = sink->gotAlpha = false;
    state.apply();
    sink->capture = false;
    sink->program = nullptr;
    if (!sink->gotMatrix || !sink->gotAlpha) return false;
    std::copy(std::begin(sink->matrix), std::end(sink->matrix), std::begin(matrix));
    alpha = sink->alpha;
    return true;
  }

  bool sameDraw(const Command& c, GLuint texture, const BlendFunc& blend) const {
    return c.type == CommandType::DRAW && c.texture == texture && c.blend == blend && c.globalZ == currentGlobalZ &&
           c.threshold == 1.0f;
  }

  void widen(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      WideVertex w{vertices[i], {}, 1.0f};
      std::copy(std::begin(kIdentityMatrix), std::end(kIdentityMatrix), std::begin(w.matrix));
      wideVertices.push_back(w);
    }
  }

  // The command a colour-matrix sprite joins. Plain drawing of the same texture right before it
  // (the node before, or all since the last such sprite) moves into it with the identity, so a run
  // of sprites of many hues and the plain ones between them becomes one draw.
  Command& wideCommandFor(GLuint texture, ProgramEntry* program, const BlendFunc& blend) {
    if (currentGlobalZ != 0) anyGlobalZ = true;
    auto joinable = [&](const Command& c) {
      return c.wide && sameDraw(c, texture, blend) && c.first + c.count == wideVertices.size();
    };
    if (!commands.empty() && joinable(commands.back())) return commands.back();
    if (!commands.empty()) {
      Command& last = commands.back();
      const bool plainBefore = !last.wide && last.program == &basic && !last.state && sameDraw(last, texture, blend) &&
                               last.first + last.count == vertices.size();
      if (plainBefore && commands.size() >= 2 && joinable(commands[commands.size() - 2])) {
        Command& wide = commands[commands.size() - 2];
        widen(last.first, vertices.size());
        wide.count += last.count;
        vertices.resize(last.first);
        commands.pop_back();
        return commands.back();
      }
      if (plainBefore && lastDrawnStart >= last.first && lastDrawnStart < vertices.size()) {
        // Only the node before (a shadow under its sprite, say) moves.
        const size_t from = lastDrawnStart;
        Command command = newWide(texture, program, blend);
        widen(from, vertices.size());
        command.count = static_cast<uint32_t>(vertices.size() - from);
        last.count -= command.count;
        vertices.resize(from);
        if (last.count == 0) commands.pop_back();
        commands.push_back(command);
        return commands.back();
      }
    }
    commands.push_back(newWide(texture, program, blend));
    return commands.back();
  }

  Command newWide(GLuint texture, ProgramEntry* program, const BlendFunc& blend) {
    Command command;
    command.texture = texture;
    command.program = program;
    command.blend = blend;
    command.globalZ = currentGlobalZ;
    command.wide = true;
    command.first = static_cast<uint32_t>(wideVertices.size());
    ++stats.commands;
    return command;
  }

  void wideQuad(Command& command, const AffineTransform& m, const Quad& q, const Color4B& c, const float (&matrix)[9],
                float alpha) {
    const std::pair<Vec2, Vec2> corners[6] = {{q.bl, q.uvBl}, {q.br, q.uvBr}, {q.tl, q.uvTl},
                                              {q.br, q.uvBr}, {q.tr, q.uvTr}, {q.tl, q.uvTl}};
    for (const auto& [p, uv] : corners) {
      const Vec2 at = m.apply(p);
      WideVertex w{{at.x, at.y, uv.x, uv.y, c.r, c.g, c.b, c.a}, {}, alpha};
      std::copy(std::begin(matrix), std::end(matrix), std::begin(w.matrix));
      wideVertices.push_back(w);
    }
    command.count += 6;
  }

  // ---- text ----

  // Draws `text` centred in the box, in the system face; used for placeholder captions.
  void caption(const AffineTransform& m, const std::string& text, float boxW, float boxH,
               const Color4B& color) {
    const float size = std::clamp(std::min(boxH / 3.0f, boxW / 6.0f), 6.0f, 18.0f);
    const std::u32string letters = utf8ToUtf32(text);
    float width = 0;
    for (char32_t cp : letters) width += atlas.glyph("", size, cp).advance;
    const float scale = width > boxW * 0.9f && width > 0 ? boxW * 0.9f / width : 1.0f;
    float pen = (boxW - width * scale) / 2.0f;
    const float baseline = boxH / 2.0f - size * 0.35f * scale;
    for (char32_t cp : letters) {
      const AtlasGlyph& g = atlas.glyph("", size, cp);
      if (g.present && g.width > 0) glyphQuad(m, g, pen, baseline, scale, color);
      pen += g.advance * scale;
    }
  }

  void glyphQuad(const AffineTransform& m, const AtlasGlyph& g, float penX, float baseline, float scale,
                 const Color4B& color) {
    if (g.page == 0 && atlasHome.shared && g.y + g.height + 1 > atlasHome.rows) atlasOutgrowsHome();
    const GLuint texture = pageTexture(g.page);
    Command& command = commandFor(texture, &basic, BlendFunc::ALPHA_PREMULTIPLIED, nullptr);
    const float x0 = penX + g.left * scale, x1 = x0 + g.width * scale;
    const float y1 = baseline + g.top * scale, y0 = y1 - g.height * scale;
    const bool home = g.page == 0 && atlasHome.shared;
    const float ox = home ? static_cast<float>(atlasHome.x) : 0, oy = home ? static_cast<float>(atlasHome.y) : 0;
    const float s = static_cast<float>(GlyphAtlas::kPageSize);
    const float sw = home ? static_cast<float>(atlasHome.width) : s, sh = home ? static_cast<float>(atlasHome.height) : s;
    const float u0 = (ox + g.x) / sw, u1 = (ox + g.x + g.width) / sw, v0 = (oy + g.y) / sh,
                v1 = (oy + g.y + g.height) / sh;
    quad(command, m, {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, {u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}}, color);
  }

  // Page textures are made before the frame's draws (so commands can name them) and refreshed at submit.
  GLuint pageTexture(int page) {
    auto& pages = atlas.pages();
    if (page < 0 || static_cast<size_t>(page) >= pages.size()) return atlasTexture();
    return atlasPageTexture(static_cast<size_t>(page));
  }

  struct LetterFont {
    std::string file;
    float size = 12;
    float glyphScale = 1;  // system-font letters are drawn a little smaller than their box
    float ascender = 0;
    bool system = false;
    int fontId = -1;  // the atlas's number for `file`, once looked up
  };

  // Letters of one label come one after another: their font is looked up once.
  const Label* fontLabel = nullptr;
  LetterFont labelFont;

  LetterFont fontOf(const Label& label) {
    if (&label == fontLabel) return labelFont;
    fontLabel = &label;
    labelFont = lookUpFont(label);
    return labelFont;
  }

  LetterFont lookUpFont(const Label& label) {
    LetterFont font;
    const bool namedSystemFace = label.getKind() == Label::Kind::SYSTEM && !label.getFontFile().empty();
    if (label.getKind() == Label::Kind::TTF || namedSystemFace) {
      font.file = label.getFontFile();
      font.size = label.getRenderFontSize();
      // The layout's own ascender (the same face's), so letters sit where the layout put them.
      auto metrics = FontMetricsCache::trueTypeOrFixed(font.file, font.size);
      font.ascender = metrics ? metrics->ascender() : atlas.ascender(font.file, font.size);
    } else {
      font.size = label.getRenderFontSize() * 0.8f;
      font.system = true;
      font.ascender = label.getRenderFontSize() * 0.9f;
    }
    font.fontId = atlas.fontId(font.file);
    return font;
  }

  void letterGlyph(const LabelLetter& letter, const AffineTransform& m, const LetterFont& font, int outline,
                   const Color4B& color, const Vec2& shift) {
    const int id = font.fontId >= 0 ? font.fontId : atlas.fontId(font.file);
    const AtlasGlyph& g = atlas.glyph(id, font.size, letter.getCodepoint(), outline);
    if (!g.present || g.width == 0) return;
    const Size box = letter.getContentSize();
    float pen = 0;
    if (font.system) pen = (box.width - atlas.glyph(id, font.size, letter.getCodepoint()).advance) / 2.0f;
    const float baseline = box.height - font.ascender;
    glyphQuad(m, g, pen + shift.x, baseline + shift.y, 1.0f, color);
  }

  // ---- node kinds ----

  Kind kindOf(Node& node) {
    const std::type_info* type = &typeid(node);
    auto found = kinds.find(type);
    if (found != kinds.end()) return found->second;
    Kind kind = Kind::OTHER;
    if (dynamic_cast<LabelLetter*>(&node))
      kind = Kind::LETTER;
    else if (dynamic_cast<Sprite*>(&node))
      kind = Kind::SPRITE;
    else if (dynamic_cast<Label*>(&node))
      kind = Kind::LABEL;
    else if (dynamic_cast<ui::Scale9Sprite*>(&node))
      kind = Kind::SCALE9;
    else if (dynamic_cast<DrawNode*>(&node))
      kind = Kind::DRAWNODE;
    else if (dynamic_cast<ParticleSystem*>(&node))
      kind = Kind::PARTICLES;
    else if (dynamic_cast<ProgressTimer*>(&node))
      kind = Kind::PROGRESS;
    kinds[type] = kind;
    return kind;
  }

  void placeholder(const AffineTransform& m, const std::string& name, float x0, float y0, float x1, float y1,
                   uint8_t opacity) {
    if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
    logOnce("picture:" + name, "GLRenderer: no picture for " + name + "; drawing a placeholder");
    const uint32_t h = hashName(name);
    const Color4B tint(static_cast<uint8_t>(90 + (h & 0x7f)), static_cast<uint8_t>(90 + ((h >> 8) & 0x7f)),
                       static_cast<uint8_t>(90 + ((h >> 16) & 0x7f)), opacity);
    // A rounded tile: the rounded-corner picture in nine slices, corners of a fixed share.
    const float w = x1 - x0, hgt = y1 - y0;
    const float corner = std::min({8.0f, w / 2, hgt / 2});
    Command& command = commandFor(atlasTexture(), &basic, BlendFunc::ALPHA_PREMULTIPLIED, nullptr);
    const float xs[4] = {x0, x0 + corner, x1 - corner, x1};
    const float ys[4] = {y0, y0 + corner, y1 - corner, y1};
    const float um = (roundU0 + roundU1) / 2, vm = (roundV0 + roundV1) / 2;
    const float us[4] = {roundU0, um, um, roundU1};
    const float vs[4] = {roundV1, vm, vm, roundV0};  // y up in the node, rows down in the page
    const Color4B c = premultiplied(tint, true);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        quad(command, m,
             {{xs[i], ys[j]},
              {xs[i + 1], ys[j]},
              {xs[i], ys[j + 1]},
              {xs[i + 1], ys[j + 1]},
              {us[i], vs[j]},
              {us[i + 1], vs[j]},
              {us[i], vs[j + 1]},
              {us[i + 1], vs[j + 1]}},
             c);
    AffineTransform shifted = m * AffineTransform{1, 0, 0, 1, x0, y0};
    caption(shifted, captionOf(name), w, hgt, premultiplied(Color4B(255, 255, 255, opacity), true));
  }

  void drawSprite(Sprite& sprite, const AffineTransform& m) {
    Texture2D* texture = sprite.getTexture();
    const Size content = sprite.getContentSize();
    const Rect rect = sprite.getTextureRect();
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    const bool flipX = sprite.isFlippedX(), flipY = sprite.isFlippedY();
    Vec2 offset = sprite.getOffsetPosition();
    if (flipX) offset.x = -offset.x;
    if (flipY) offset.y = -offset.y;
    const float x0 = (content.width - rect.size.width) / 2 + offset.x;
    const float y0 = (content.height - rect.size.height) / 2 + offset.y;
    const float x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    if (texture && texture->isPlaceholder()) {
      const SpriteFrame* frame = sprite.getSpriteFrame();
      const std::string name = frame && !frame->getName().empty() ? frame->getName() : texture->getPath();
      placeholder(m, name, 0, 0, content.width, content.height, sprite.getDisplayedOpacity());
      return;
    }
    const BlendFunc blend = sprite.getBlendFunc();
    const std::shared_ptr<GLProgramState>& state = sprite.getSharedGLProgramState();
    const Placed placed = textureOf(texture, rect, sprite.isTextureRectRotated(), sprite.getSpriteFrame());
    const Rect uvRect = texture ? rect : Rect(0, 0, 1, 1);
    const float w = texture ? rect.size.width : 1, h = texture ? rect.size.height : 1;
    float ix0 = 0, ix1 = w, iy0 = 0, iy1 = h;
    if (flipX) std::swap(ix0, ix1);
    if (flipY) std::swap(iy0, iy1);
    const Quad q =
        pictureQuad(placed, uvRect, texture && sprite.isTextureRectRotated(), x0, y0, x1, y1, ix0, iy0, ix1, iy1);
    if (state && !plain && !inStencil && state->getGLProgram()->hasColorMatrixUniforms()) {
      float matrix[9];
      float alpha = 1;
      ProgramEntry* program = colorMatrixProgram();
      if (program && colorMatrixOf(*state, matrix, alpha)) {
        // The program takes no vertex colour: white, so only the matrix and alpha act.
        wideQuad(wideCommandFor(placed.texture, program, blend), m, q, Color4B::WHITE, matrix, alpha);
        return;
      }
    }
    Command& command = commandFor(placed.texture, programFor(state.get()), blend, state);
    quad(command, m, q, nodeColor(sprite, blend));
  }

  void drawLetter(LabelLetter& letter, const AffineTransform& m) {
    auto* label = dynamic_cast<Label*>(letter.getParent());
    Texture2D* texture = letter.getTexture();
    if (label && label->getKind() == Label::Kind::BMFONT && texture && texture->isPlaceholder()) {
      // The font's picture is missing: the letter in the system face, as large as its box.
      logOnce("bmfont:" + texture->getPath(), "GLRenderer: no picture " + texture->getPath() +
                                                  " of a bitmap font; its letters use the system face");
      LetterFont font;
      font.system = true;
      font.size = letter.getContentSize().height * 0.7f;
      font.ascender = letter.getContentSize().height * 0.8f;
      letterGlyph(letter, m, font, 0, nodeColor(letter, BlendFunc::ALPHA_PREMULTIPLIED), Vec2::ZERO);
      return;
    }
    if (!label || label->getKind() == Label::Kind::BMFONT) {
      drawSprite(letter, m);
      return;
    }
    const LetterFont font = fontOf(*label);
    letterGlyph(letter, m, font, 0, nodeColor(letter, BlendFunc::ALPHA_PREMULTIPLIED), Vec2::ZERO);
  }

  // Outlines and shadows go under every letter of the label, so they are drawn with the label itself.
  void drawLabelEffects(Label& label, const AffineTransform& m) {
    const Label::Effect effect = label.getEffect();
    if (label.getKind() == Label::Kind::BMFONT) return;
    if (effect != Label::Effect::OUTLINE && effect != Label::Effect::SHADOW && effect != Label::Effect::GLOW)
      return;
    const LetterFont font = fontOf(label);
    const Color4B base = label.getEffectColor();
    for (int i = 0; i < label.getStringLength(); ++i) {
      LabelLetter* letter = label.getLetter(i);
      if (!letter || !letter->isVisible()) continue;
      const AffineTransform lm = m * letter->getNodeToParentTransform();
      const Color4B color = premultiplied(
          Color4B(base.r, base.g, base.b, static_cast<uint8_t>(base.a * letter->getDisplayedOpacity() / 255)),
          true);
      if (effect == Label::Effect::SHADOW) {
        letterGlyph(*letter, lm, font, 0, color, Vec2(2, -2));
      } else if (effect == Label::Effect::GLOW) {
        // A glow is a faint halo fading outwards, not a solid rim: faint strokes, wide to narrow,
        // add up only near the letter, so the letter's solid footprint does not grow.
        for (int width = kGlowWidth; width >= 1; --width) {
          const float share = kGlowShares[width - 1];
          const Color4B faint(static_cast<uint8_t>(color.r * share), static_cast<uint8_t>(color.g * share),
                              static_cast<uint8_t>(color.b * share), static_cast<uint8_t>(color.a * share));
          letterGlyph(*letter, lm, font, width, faint, Vec2::ZERO);
        }
      } else {
        letterGlyph(*letter, lm, font, std::max(1, label.getOutlineSize()), color, Vec2::ZERO);
      }
    }
  }

  void drawScale9(ui::Scale9Sprite& s9, const AffineTransform& nodeToClip) {
    SpriteFrame* frame = s9.getSpriteFrame();
    const Size content = s9.getContentSize();
    if (!frame || content.width <= 0 || content.height <= 0) return;
    // A flipped nine-slice is the same picture mirrored inside its own box.
    const AffineTransform m = nodeToClip * AffineTransform{s9.isFlippedX() ? -1.0f : 1.0f,
                                                           0,
                                                           0,
                                                           s9.isFlippedY() ? -1.0f : 1.0f,
                                                           s9.isFlippedX() ? content.width : 0.0f,
                                                           s9.isFlippedY() ? content.height : 0.0f};
    Texture2D* texture = frame->getTexture();
    if (!texture || texture->isPlaceholder()) {
      placeholder(m, !frame->getName().empty() ? frame->getName() : (texture ? texture->getPath() : "?"), 0,
                  0, content.width, content.height, s9.getDisplayedOpacity());
      return;
    }
    const Rect rect = frame->getRect();
    const bool rotated = frame->isRotated();
    const BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    ProgramEntry* program = s9.getState() == ui::Scale9Sprite::State::GRAY ? &gray : &basic;
    const Placed placed = textureOf(texture, rect, rotated, frame);
    Command& command = commandFor(placed.texture, program, blend, nullptr);
    const Color4B color = nodeColor(s9, blend);
    const float w = rect.size.width, h = rect.size.height;

    // A loading bar's picture without nine slices is cut, not squeezed, to the shown part.
    if (auto* bar = dynamic_cast<ui::LoadingBar*>(s9.getParent()); bar && !bar->isScale9Enabled()) {
      const Size original = s9.getOriginalSize();
      const float share = original.width > 0 ? std::clamp(content.width / original.width, 0.0f, 1.0f) : 1.0f;
      const bool fromLeft = bar->getDirection() == ui::LoadingBar::Direction::LEFT;
      const float ix0 = fromLeft ? 0 : w * (1 - share), ix1 = fromLeft ? w * share : w;
      quad(command, m,
           pictureQuad(placed, rect, rotated, 0, 0, content.width, content.height, ix0, 0, ix1, h),
           color);
      return;
    }
    if (!s9.isScale9Enabled()) {
      quad(command, m,
           pictureQuad(placed, rect, rotated, 0, 0, content.width, content.height, 0, 0, w, h), color);
      return;
    }
    Rect caps = s9.getCapInsets();
    const Size original = s9.getOriginalSize();
    // Insets are given on the untrimmed picture; a trimmed frame takes them in proportion.
    const float kx = original.width > 0 ? w / original.width : 1,
                ky = original.height > 0 ? h / original.height : 1;
    float left = caps.origin.x * kx, top = caps.origin.y * ky;
    float right = w - (caps.origin.x + caps.size.width) * kx,
          bottom = h - (caps.origin.y + caps.size.height) * ky;
    left = std::max(0.0f, left);
    right = std::max(0.0f, right);
    top = std::max(0.0f, top);
    bottom = std::max(0.0f, bottom);
    // Too small a box squeezes the corners in proportion and leaves no centre.
    float dl = left, dr = right, db = bottom, dt = top;
    if (dl + dr > content.width) {
      const float k = content.width / (dl + dr);
      dl *= k;
      dr *= k;
    }
    if (db + dt > content.height) {
      const float k = content.height / (db + dt);
      db *= k;
      dt *= k;
    }
    const float xs[4] = {0, dl, content.width - dr, content.width};
    const float ys[4] = {0, db, content.height - dt, content.height};  // node space, y up
    const float ixs[4] = {0, left, w - right, w};
    const float iys[4] = {h, h - bottom, top, 0};  // picture space, y down
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
        quad(command, m,
             pictureQuad(placed, rect, rotated, xs[i], ys[j], xs[i + 1], ys[j + 1], ixs[i], iys[j + 1],
                         ixs[i + 1], iys[j]),
             color);
      }
    }
  }

  void fan(Command& command, const AffineTransform& m, const Vec2& centre, float radius, float from, float to,
           const Color4B& color) {
    const int steps = std::max(4, static_cast<int>(std::ceil((to - from) / (2 * kPi) * 24)));
    for (int i = 0; i < steps; ++i) {
      const float a0 = from + (to - from) * i / steps, a1 = from + (to - from) * (i + 1) / steps;
      triangle(command, m, centre, centre + Vec2(std::cos(a0), std::sin(a0)) * radius,
               centre + Vec2(std::cos(a1), std::sin(a1)) * radius, color);
    }
  }

  void thickSegment(Command& command, const AffineTransform& m, const Vec2& a, const Vec2& b, float halfWidth,
                    const Color4B& color, bool roundEnds) {
    const Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= 0) {
      if (roundEnds) fan(command, m, a, halfWidth, 0, 2 * kPi, color);
      return;
    }
    const Vec2 n = Vec2(-d.y / length, d.x / length) * halfWidth;
    triangle(command, m, a + n, a - n, b - n, color);
    triangle(command, m, a + n, b - n, b + n, color);
    if (roundEnds) {
      const float angle = std::atan2(n.y, n.x);
      fan(command, m, a, halfWidth, angle, angle + kPi, color);
      fan(command, m, b, halfWidth, angle - kPi, angle, color);
    }
  }

  void drawShapes(DrawNode& node, const AffineTransform& m) {
    const BlendFunc blend = node.getBlendFunc();
    Command& command = commandFor(atlasTexture(), &basic, blend, nullptr);
    const float opacity = node.getDisplayedOpacity() / 255.0f;
    auto colorOf = [&](const Color4F& c) {
      return premultiplied(Color4B(static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255),
                                   static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255),
                                   static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255),
                                   static_cast<uint8_t>(std::clamp(c.a * opacity, 0.0f, 1.0f) * 255)),
                           blend.src == BLEND_ONE);
    };
    for (const DrawNode::Command& shape : node.getCommands()) {
      const auto& p = shape.points;
      switch (shape.kind) {
        case DrawNode::Command::Kind::SEGMENT:
          if (p.size() >= 2) thickSegment(command, m, p[0], p[1], shape.radius, colorOf(shape.fill), true);
          break;
        case DrawNode::Command::Kind::LINE:
          if (p.size() >= 2) thickSegment(command, m, p[0], p[1], 0.5f, colorOf(shape.fill), false);
          break;
        case DrawNode::Command::Kind::DOT:
          if (!p.empty()) fan(command, m, p[0], shape.radius, 0, 2 * kPi, colorOf(shape.fill));
          break;
        case DrawNode::Command::Kind::POLYGON: {
          const Color4B fill = colorOf(shape.fill);
          if (fill.a > 0)
            for (size_t i = 1; i + 1 < p.size(); ++i) triangle(command, m, p[0], p[i], p[i + 1], fill);
          const Color4B border = colorOf(shape.border);
          if (shape.radius > 0 && border.a > 0)
            for (size_t i = 0; i < p.size(); ++i)
              thickSegment(command, m, p[i], p[(i + 1) % p.size()], shape.radius / 2, border, false);
          break;
        }
      }
    }
  }

  void drawProgress(ProgressTimer& timer, const AffineTransform& m) {
    Sprite* sprite = timer.getSprite();
    if (!sprite || !sprite->isVisible() || timer.getPercentage() <= 0) return;
    Texture2D* texture = sprite->getTexture();
    const AffineTransform sm = m * sprite->getNodeToParentTransform();
    const Size content = sprite->getContentSize();
    if (texture && texture->isPlaceholder()) {
      // The shown part of a placeholder: a bar is cut, a sweep shows whole.
      if (timer.getType() == ProgressTimer::Type::BAR) {
        const Rect shown = timer.getShownRect();
        placeholder(sm, texture->getPath(), shown.getMinX(), shown.getMinY(), shown.getMaxX(),
                    shown.getMaxY(), sprite->getDisplayedOpacity());
      } else {
        placeholder(sm, texture->getPath(), 0, 0, content.width, content.height,
                    sprite->getDisplayedOpacity());
      }
      return;
    }
    const Rect rect = sprite->getTextureRect();
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    const float x0 = (content.width - rect.size.width) / 2 + sprite->getOffsetPosition().x;
    const float y0 = (content.height - rect.size.height) / 2 + sprite->getOffsetPosition().y;
    const float x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    const Placed placed = textureOf(texture, rect, sprite->isTextureRectRotated(), sprite->getSpriteFrame());
    const bool rotated = texture && sprite->isTextureRectRotated();
    const Rect uvRect = texture ? rect : Rect(0, 0, 1, 1);
    const float w = texture ? rect.size.width : 1, h = texture ? rect.size.height : 1;
    // A node point inside the picture's quad to texture coordinates.
    auto uvAt = [&](const Vec2& p) {
      const float fx = (p.x - x0) / (x1 - x0), fy = (p.y - y0) / (y1 - y0);
      return atlasUv(placed, uvRect, rotated, fx * w, (1 - fy) * h);
    };
    const BlendFunc blend = sprite->getBlendFunc();
    Command& command = commandFor(placed.texture, &basic, blend, nullptr);
    const Color4B color = nodeColor(*sprite, blend);
    if (timer.getType() == ProgressTimer::Type::BAR) {
      const Rect shown = timer.getShownRect();
      const float sx0 = std::max(x0, shown.getMinX()), sx1 = std::min(x1, shown.getMaxX());
      const float sy0 = std::max(y0, shown.getMinY()), sy1 = std::min(y1, shown.getMaxY());
      if (sx1 <= sx0 || sy1 <= sy0) return;
      quad(command, sm,
           {{sx0, sy0},
            {sx1, sy0},
            {sx0, sy1},
            {sx1, sy1},
            uvAt({sx0, sy0}),
            uvAt({sx1, sy0}),
            uvAt({sx0, sy1}),
            uvAt({sx1, sy1})},
           color);
      return;
    }
    // Radial: clockwise from twelve o'clock around the midpoint (anticlockwise when reversed).
    const Vec2 centre(x0 + (x1 - x0) * timer.getMidpoint().x, y0 + (y1 - y0) * timer.getMidpoint().y);
    const float sweep = 2 * kPi * timer.getPercentage() / 100.0f;
    const float dir = timer.isReverseDirection() ? -1.0f : 1.0f;
    auto boundary = [&](float angle) {
      const Vec2 d(dir * std::sin(angle), std::cos(angle));
      float t = 1e9f;
      if (d.x > 1e-6f) t = std::min(t, (x1 - centre.x) / d.x);
      if (d.x < -1e-6f) t = std::min(t, (x0 - centre.x) / d.x);
      if (d.y > 1e-6f) t = std::min(t, (y1 - centre.y) / d.y);
      if (d.y < -1e-6f) t = std::min(t, (y0 - centre.y) / d.y);
      return centre + d * std::max(0.0f, t);
    };
    std::vector<float> angles{0.0f, sweep};
    for (const Vec2& corner : {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)}) {
      float a = std::atan2(dir * (corner.x - centre.x), corner.y - centre.y);
      if (a < 0) a += 2 * kPi;
      if (a > 0 && a < sweep) angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end());
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
      const Vec2 a = boundary(angles[i]), b = boundary(angles[i + 1]);
      push(sm, centre, uvAt(centre), color);
      push(sm, a, uvAt(a), color);
      push(sm, b, uvAt(b), color);
      command.count += 3;
    }
  }

  void drawParticles(ParticleSystem& system, const AffineTransform& m, const AffineTransform& nodeToWorld) {
    Emitter& emitter = emitters[&system];
    const bool firstSight = emitter.seenFrame == 0;
    emitter.seenFrame = framesSeen;
    const float dt = firstSight ? 0.0f : std::clamp(Director::getInstance()->getDeltaTime(), 0.0f, 0.1f);
    const bool free = system.getPositionType() == ParticleSystem::PositionType::FREE;
    // Free particles live in the world; the others move with the emitter.
    const Vec2 origin =
        free ? nodeToWorld.apply(system.getAnchorPointInPoints()) : system.getAnchorPointInPoints();
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (Particle& p : emitter.particles) {
      p.age += dt;
      p.velocity = p.velocity + system.getGravity() * dt;
      p.pos = p.pos + p.velocity * dt;
    }
    emitter.particles.erase(std::remove_if(emitter.particles.begin(), emitter.particles.end(),
                                           [](const Particle& p) { return p.age >= p.life; }),
                            emitter.particles.end());
    // As many live particles as the system counts (its own count is the deterministic one).
    while (static_cast<int>(emitter.particles.size()) < system.getParticleCount()) {
      Particle p;
      p.pos = origin +
              Vec2(system.getPosVar().x * unit(emitter.random), system.getPosVar().y * unit(emitter.random));
      const float angle = (system.getAngle() + system.getAngleVar() * unit(emitter.random)) * kPi / 180.0f;
      const float speed = system.getSpeed() + system.getSpeedVar() * unit(emitter.random);
      p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
      p.life = std::max(0.05f, system.getLife() + system.getLifeVar() * unit(emitter.random));
      emitter.particles.push_back(p);
    }
    if (emitter.particles.empty()) return;
    Texture2D* texture = system.getTexture();
    SpriteFrame* frame = system.getDisplayFrame();
    Rect rect = frame ? frame->getRect()
                      : (texture ? Rect(0, 0, texture->getContentWidth(), texture->getContentHeight())
                                 : Rect(0, 0, 1, 1));
    const bool rotated = frame && frame->isRotated();
    const bool hasPicture = texture && !texture->isPlaceholder();
    if (!hasPicture) rect = Rect(0, 0, 1, 1);
    const BlendFunc blend = system.getBlendFunc();
    const Placed placed = hasPicture ? textureOf(texture, frame ? rect : Rect(), rotated, frame) : whitePlaced();
    Command& command = commandFor(placed.texture, &basic, blend, nullptr);
    const AffineTransform pm = free ? projection : m;
    const Vec2 w = whiteUv;
    const float opacity = system.getDisplayedOpacity() / 255.0f;
    for (const Particle& p : emitter.particles) {
      const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
      const float size = system.getStartSize() + (system.getEndSize() - system.getStartSize()) * t;
      const Color4F s = system.getStartColor(), e = system.getEndColor();
      const Color4B color = premultiplied(
          Color4B(static_cast<uint8_t>(std::clamp(s.r + (e.r - s.r) * t, 0.0f, 1.0f) * 255),
                  static_cast<uint8_t>(std::clamp(s.g + (e.g - s.g) * t, 0.0f, 1.0f) * 255),
                  static_cast<uint8_t>(std::clamp(s.b + (e.b - s.b) * t, 0.0f, 1.0f) * 255),
                  static_cast<uint8_t>(std::clamp((s.a + (e.a - s.a) * t) * opacity, 0.0f, 1.0f) * 255)),
          blend.src == BLEND_ONE);
      const float half = std::max(0.0f, size) / 2;
      const float x0 = p.pos.x - half, y0 = p.pos.y - half, x1 = p.pos.x + half, y1 = p.pos.y + half;
      if (hasPicture)
        quad(command, pm,
             pictureQuad(placed, rect, rotated, x0, y0, x1, y1, 0, 0, rect.size.width, rect.size.height),
             color);
      else
        quad(command, pm, {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, w, w, w, w}, color);
    }
  }

  uint64_t framesSeen = 1;

  // ---- submit ----

  void setBlend(const BlendFunc& blend) { glBlendFunc(blend.src, blend.dst); }

  void submit() {
    uploadAtlas();
    if (anyGlobalZ) {
      // Stable by global z; vertices are gathered again in the new order.
      std::stable_sort(commands.begin(), commands.end(),
                       [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });
      gatherVertices();
    }
    if (!plain) joinApartDraws();
    streamTurn = (streamTurn + 1) % kStreamBuffers;
    if (!wideVertices.empty())
      wideVbo = stream(wideBuffers[streamTurn], wideVertices.data(), wideVertices.size() * sizeof(WideVertex));
    vbo = stream(plainBuffers[streamTurn], vertices.data(), vertices.size() * sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    bool boundWide = false;
    useVertexLayout(false);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    GLuint boundProgram = 0, boundTexture = 0;
    BlendFunc boundBlend{0, 0};
    size_t i = 0;
    while (i < commands.size()) {
      Command& command = commands[i];
      if (command.type != CommandType::DRAW) {
        stencilStep(command);
        ++i;
        continue;
      }
      // Neighbours with the same state after sorting become one draw.
      uint32_t count = command.count;
      size_t j = i + 1;
      while (j < commands.size() && commands[j].type == CommandType::DRAW &&
             commands[j].texture == command.texture && commands[j].program == command.program &&
             commands[j].blend == command.blend && commands[j].state == command.state &&
             commands[j].wide == command.wide &&
             commands[j].threshold == command.threshold && commands[j].first == command.first + count) {
        count += commands[j].count;
        ++j;
      }
      if (count > 0 && command.program && command.program->id) {
        if (command.wide != boundWide) {
          useVertexLayout(command.wide);
          boundWide = command.wide;
        }
        if (command.program->id != boundProgram) {
          glUseProgram(command.program->id);
          boundProgram = command.program->id;
        }
        if (command.program->threshold >= 0) glUniform1f(command.program->threshold, command.threshold);
        if (command.state) applyState(*command.state, *command.program);
        if (command.texture != boundTexture) {
          glBindTexture(GL_TEXTURE_2D, command.texture);
          boundTexture = command.texture;
          ++stats.textureBinds;
        }
        if (command.blend != boundBlend) {
          setBlend(command.blend);
          boundBlend = command.blend;
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(command.first), static_cast<GLsizei>(count));
        ++stats.drawCalls;
        stats.triangles += count / 3;
      }
      i = j;
    }
    if (boundWide) useVertexLayout(false);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (stats.drawCalls > 0) deletedSinceDraw = false;
  }

  // The vertices again in the commands' order, each command's own ones together.
  void gatherVertices() {
    std::vector<Vertex> ordered;
    std::vector<WideVertex> wideOrdered;
    ordered.reserve(vertices.size());
    wideOrdered.reserve(wideVertices.size());
    for (Command& command : commands) {
      if (command.type != CommandType::DRAW) continue;
      if (command.wide) {
        const uint32_t first = static_cast<uint32_t>(wideOrdered.size());
        wideOrdered.insert(wideOrdered.end(), wideVertices.begin() + command.first,
                           wideVertices.begin() + command.first + command.count);
        command.first = first;
        continue;
      }
      const uint32_t first = static_cast<uint32_t>(ordered.size());
      ordered.insert(ordered.end(), vertices.begin() + command.first,
                     vertices.begin() + command.first + command.count);
      command.first = first;
    }
    vertices.swap(ordered);
    wideVertices.swap(wideOrdered);
  }

  // ---- draws apart joined ----

  static bool sameState(const Command& a, const Command& b) {
    return a.type == CommandType::DRAW && b.type == CommandType::DRAW && a.texture == b.texture &&
           a.program == b.program && a.blend == b.blend && a.state == b.state && a.wide == b.wide &&
           a.threshold == b.threshold;
  }

  Bounds boundsOf(const Command& command) const {
    return command.wide ? boundsOf(0, 0, command.first, command.first + command.count)
                        : boundsOf(command.first, command.first + command.count, 0, 0);
  }

  // Two pixels in clip space: a triangle's pixels lie within its vertices' box, give or take one.
  Vec2 twoPixels() const {
    const int w = fbo ? targetW : viewW > 0 ? viewW : drawableW;
    const int h = fbo ? targetH : viewW > 0 ? viewH : drawableH;
    return Vec2(4.0f / static_cast<float>(std::max(1, w)), 4.0f / static_cast<float>(std::max(1, h)));
  }

  static bool touch(const Bounds& a, const Bounds& b, const Vec2& margin) {
    return !a.empty() && !b.empty() && a.x0 - margin.x <= b.x1 && b.x0 - margin.x <= a.x1 &&
           a.y0 - margin.y <= b.y1 && b.y0 - margin.y <= a.y1;
  }

  // A draw moves up to join an earlier one of its state when no draw between them touches its
  // pixels: blending only meets draws over the same pixels, so the frame is the same pixel for pixel,
  // in fewer draws and state changes (each of which the GL keeps until the frame is done, one tile's
  // effect over each tile of a board coming in makes hundreds). Clip steps are never crossed.
  void joinApartDraws() {
    constexpr size_t kLookBack = 32;
    struct Run {
      size_t command;  // its first
      Bounds bounds;
      std::vector<size_t> members;
    };
    std::vector<Run> runs;
    runs.reserve(commands.size());
    const Vec2 margin = twoPixels();
    bool moved = false;
    for (size_t i = 0; i < commands.size(); ++i) {
      const Command& command = commands[i];
      const Bounds bounds = command.type == CommandType::DRAW ? boundsOf(command) : Bounds();
      Run* joined = nullptr;
      for (size_t k = runs.size(), seen = 0; command.type == CommandType::DRAW && k > 0 && seen < kLookBack; ++seen) {
        Run& run = runs[--k];
        if (sameState(commands[run.command], command)) {
          joined = &run;
          break;
        }
        if (commands[run.command].type != CommandType::DRAW || touch(run.bounds, bounds, margin)) break;
      }
      if (!joined) {
        runs.push_back({i, bounds, {i}});
        continue;
      }
      moved = moved || joined != &runs.back();
      joined->members.push_back(i);
      if (!bounds.empty()) {
        joined->bounds.x0 = std::min(joined->bounds.x0, bounds.x0);
        joined->bounds.y0 = std::min(joined->bounds.y0, bounds.y0);
        joined->bounds.x1 = std::max(joined->bounds.x1, bounds.x1);
        joined->bounds.y1 = std::max(joined->bounds.y1, bounds.y1);
      }
    }
    if (!moved) return;
    std::vector<Command> ordered;
    ordered.reserve(commands.size());
    for (const Run& run : runs)
      for (size_t member : run.members) ordered.push_back(std::move(commands[member]));
    commands.swap(ordered);
    gatherVertices();
  }

  GLuint stream(StreamBuffer& buffer, const void* data, size_t bytes) {
    if (buffer.name == 0) glGenBuffers(1, &buffer.name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    if (bytes > buffer.capacity) {
      buffer.capacity = std::max<size_t>(bytes + bytes / 2, 64 * 1024);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    return buffer.name;
  }

  // Which vertex buffer the attributes read: the plain one, or the one with colour matrices.
  void useVertexLayout(bool wide) {
    const GLsizei stride = wide ? sizeof(WideVertex) : sizeof(Vertex);
    glBindBuffer(GL_ARRAY_BUFFER, wide ? wideVbo : vbo);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    for (GLuint i = 0; i < 4; ++i) {
      if (!wide) {
        glDisableVertexAttribArray(3 + i);
        continue;
      }
      glEnableVertexAttribArray(3 + i);
      const size_t at = offsetof(WideVertex, matrix) + i * 3 * sizeof(float);
      glVertexAttribPointer(3 + i, i < 3 ? 3 : 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at));
    }
  }

  void stencilStep(const Command& command) {
    const GLuint bit = 1u << (command.layer - 1);
    const GLuint upTo = (1u << command.layer) - 1;
    switch (command.type) {
      case CommandType::CLIP_BEGIN:
        glEnable(GL_STENCIL_TEST);
        // The outermost layer clears every bit (the deeper layers clear their own before use): a
        // whole clear is the driver's fast one, where a masked one is drawn as a quad with a
        // pipeline of its own, compiled on first use (about 6 ms of the splash's first frame).
        glStencilMask(command.layer <= 1 ? 0xffu : bit);
        glClearStencil(command.inverted ? 0xff : 0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glStencilMask(bit);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_NEVER, command.inverted ? 0 : bit, bit);
        glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
        break;
      case CommandType::CLIP_CONTENT:
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, upTo, upTo);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        break;
      case CommandType::CLIP_END:
        if (command.layer <= 1) {
          glDisable(GL_STENCIL_TEST);
        } else {
          const GLuint outer = (1u << (command.layer - 1)) - 1;
          glStencilFunc(GL_EQUAL, outer, outer);
        }
        break;
      case CommandType::DRAW:
        break;
    }
  }

  // A sprite's own uniforms, through the sink the programs upload to.
  struct Sink : UniformSink {
    GLProgram* program = nullptr;
    ProgramEntry* entry = nullptr;
    // Capturing: the values of two uniforms are kept instead of sent.
    bool capture = false;
    int matrixAt = -1, alphaAt = -1;
    bool gotMatrix = false, gotAlpha = false;
    float matrix[9] = {};
    float alpha = 1;
    GLint locate(int location) {
      if (!program || !entry) return -1;
      const std::string& name = program->uniformName(location);
      auto found = entry->uniforms.find(name);
      if (found == entry->uniforms.end())
        found = entry->uniforms.emplace(name, glGetUniformLocation(entry->id, name.c_str())).first;
      return found->second;
    }
    void uniform1f(int location, float value) override {
      if (capture) {
        if (location == alphaAt) {
          alpha = value;
          gotAlpha = true;
        }
        return;
      }
      const GLint l = locate(location);
      if (l >= 0) glUniform1f(l, value);
    }
    void uniformMatrix3fv(int location, const float* values, unsigned count) override {
      if (capture) {
        if (location == matrixAt && count >= 1) {
          std::copy(values, values + 9, matrix);
          gotMatrix = true;
        }
        return;
      }
      const GLint l = locate(location);
      if (l >= 0) glUniformMatrix3fv(l, static_cast<GLsizei>(count), GL_FALSE, values);
    }
  };
  std::shared_ptr<Sink> sink = std::make_shared<Sink>();

  void applyState(GLProgramState& state, ProgramEntry& entry) {
    sink->program = state.getGLProgram();
    sink->entry = &entry;
    state.apply();
    sink->program = nullptr;
    sink->entry = nullptr;
  }

  void checkErrors() {
    for (int i = 0; i < 8; ++i) {
      const GLenum error = glGetError();
      if (error == GL_NO_ERROR) return;
      if (loggedErrors.insert(error).second) {
        log("GLRenderer: GL error 0x%04x%s; drawing goes on", error,
            error == 0x0507 ? " (the context was lost)" : "");
      }
    }
  }
};

unsigned GLRenderer::Impl::nextOwner = 0;
unsigned GLRenderer::Impl::hooked = 0;

namespace {
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}
double wallClockMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

unsigned GLRenderer::makePictureTexture(int width, int height, const unsigned char* rgba) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return name;
}

const GLRenderer::ProgramSource* GLRenderer::startupPrograms(size_t& count) {
  static const ProgramSource sources[] = {
      {GLProgram::kPositionTextureColorNoMvpVert, GLProgram::kPositionTextureColorFrag},
      {GLProgram::kPositionTextureColorNoMvpVert, kAlphaTestFrag},
      {GLProgram::kPositionTextureColorNoMvpVert, kGrayFrag},
  };
  count = std::size(sources);
  return sources;
}

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {
  Impl& im = *impl_;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    log("GLRenderer: no current GL context; nothing will be drawn");
    return;
  }
  size_t count = 0;
  const ProgramSource* sources = startupPrograms(count);
  ProgramEntry* entries[] = {&im.basic, &im.alphaTest, &im.gray};
  const char* names[] = {"basic", "alpha test", "gray"};
  static_assert(std::size(entries) == std::size(names));
  for (size_t i = 0; i < std::min(count, std::size(entries)); ++i)
    im.build(*entries[i], sources[i].vertex, sources[i].fragment, names[i]);
  im.releaseCompiler();
  if (im.alphaTest.failed) im.alphaTest = im.basic;
  if (im.gray.failed) im.gray = im.basic;
  im.usable = !im.basic.failed;
  const std::vector<unsigned char> whitePixels(4 * 4 * 4, 255);
  const AtlasGlyph white = im.atlas.addPicture(4, 4, whitePixels.data());
  im.whiteAt = Vec2(static_cast<float>(white.x + 2), static_cast<float>(white.y + 2));
  // A disc: its quarters are the rounded corners of placeholders, its middle their flat part.
  constexpr int kR = 16;
  std::vector<unsigned char> round(kR * 2 * kR * 2 * 4);
  for (int y = 0; y < kR * 2; ++y)
    for (int x = 0; x < kR * 2; ++x) {
      const float d = std::hypot(x + 0.5f - kR, y + 0.5f - kR);
      const float a = std::clamp(kR - d, 0.0f, 1.0f);
      const auto v = static_cast<unsigned char>(a * 255);
      unsigned char* p = &round[(y * kR * 2 + x) * 4];
      p[0] = p[1] = p[2] = p[3] = v;
    }
  const AtlasGlyph disc = im.atlas.addPicture(kR * 2, kR * 2, round.data());
  im.discAt = Rect(static_cast<float>(disc.x), static_cast<float>(disc.y), static_cast<float>(disc.width),
                   static_cast<float>(disc.height));
  im.placeAtlasUvs();
  setLargestPageSide(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  im.drawableW = std::max(1, viewport[2]);
  im.drawableH = std::max(1, viewport[3]);
  const unsigned owner = im.owner;
  Impl* raw = impl_.get();
  Texture2D::setReleaseHook([raw, owner](unsigned name, unsigned textureOwner) {
    if (textureOwner != owner) return;
    std::lock_guard<std::mutex> lock(raw->releasedMutex);
    raw->released.push_back(name);
  });
  GLProgram::setUniformSink(im.sink);
  Impl::hooked = im.owner;
  im.checkErrors();
  if (!im.usable)
    log("GLRenderer: the context (GL %s) cannot run the sprite program; nothing will be drawn", version);
}

GLRenderer::~GLRenderer() {
  Impl& im = *impl_;
  // A renderer made before this one went keeps the hooks it has set.
  if (Impl::hooked == im.owner) {
    Texture2D::setReleaseHook(nullptr);
    GLProgram::setUniformSink(nullptr);
    Impl::hooked = 0;
  }
  if (!glGetString(GL_VERSION)) return;
  for (GLuint name : im.released) im.dropFromPage(name);
  im.givePixelsBack(!Director::getInstance()->isEnded());
  if (im.fbo) glDeleteFramebuffers(1, &im.fbo);
  if (im.fboColor) glDeleteRenderbuffers(1, &im.fboColor);
  if (im.fboStencil) glDeleteRenderbuffers(1, &im.fboStencil);
  for (size_t i = 0; i < Impl::kStreamBuffers; ++i) {
    if (im.plainBuffers[i].name) glDeleteBuffers(1, &im.plainBuffers[i].name);
    if (im.wideBuffers[i].name) glDeleteBuffers(1, &im.wideBuffers[i].name);
  }
  if (im.nothingVbo) glDeleteBuffers(1, &im.nothingVbo);
}

bool GLRenderer::isUsable() const { return impl_->usable; }

void GLRenderer::setLargestPageSide(int side) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (largest <= 0) largest = 2048;
  impl_->maxPageSide = std::min({side > 0 ? side : kLargestPageSide, static_cast<int>(largest), kLargestPageSide});
}

void GLRenderer::setPlainDrawing(bool plain) { impl_->plain = plain; }

void GLRenderer::setPageBudget(size_t pixels) { impl_->pageBudget = pixels; }

void GLRenderer::setDrawableSize(int width, int height) {
  impl_->drawableW = std::max(1, width);
  impl_->drawableH = std::max(1, height);
}

void GLRenderer::setViewport(int x, int y, int width, int height) {
  Impl& im = *impl_;
  const bool whole = width <= 0 || height <= 0;
  im.viewX = whole ? 0 : x;
  im.viewY = whole ? 0 : y;
  im.viewW = whole ? 0 : width;
  im.viewH = whole ? 0 : height;
}

bool GLRenderer::setOffscreenTarget(int width, int height) {
  Impl& im = *impl_;
  if (im.fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &im.fbo);
    glDeleteRenderbuffers(1, &im.fboColor);
    glDeleteRenderbuffers(1, &im.fboStencil);
    im.fbo = im.fboColor = im.fboStencil = 0;
  }
  im.targetW = im.targetH = 0;
  if (width <= 0 || height <= 0) return true;
  glGenFramebuffers(1, &im.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, im.fbo);
  glGenRenderbuffers(1, &im.fboColor);
  glBindRenderbuffer(GL_RENDERBUFFER, im.fboColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, im.fboColor);
  glGenRenderbuffers(1, &im.fboStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, im.fboStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, im.fboStencil);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, im.fboStencil);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) {
    log("GLRenderer: no off-screen target of %dx%d on this context", width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  im.targetW = width;
  im.targetH = height;
  return true;
}

bool GLRenderer::readPixels(Image& out) const {
  const Impl& im = *impl_;
  if (!im.usable) return false;
  const int w = im.fbo ? im.targetW : im.drawableW, h = im.fbo ? im.targetH : im.drawableH;
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, im.fbo);
  if (!im.fbo) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<unsigned char> flipped(pixels.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&flipped[y * row], &pixels[(h - 1 - y) * row], row);
  return out.initWithRawData(flipped.data(), w, h);
}

void GLRenderer::render(Node* scene) {
  if (suspended_) return;
  if (impl_->usable) {
    impl_->dropReleased();
  }
  // A frame without a scene (between scenes, at the end) lets nothing go.
  if (scene != nullptr && scene != impl_->lastScene) {
    if (impl_->usable && impl_->groupsUsed() && impl_->pagePixels() > impl_->pageBudget)
      impl_->leavePagesOnlyOthersDrew(scene);
    impl_->lastScene = scene;
  }
  impl_->scene = scene;
  Renderer::render(scene);
  impl_->scene = nullptr;
}

void GLRenderer::setClearColor(const Color4B& color) { impl_->clear = color; }

bool GLRenderer::holdsAnyOf(const Texture2D& texture) const {
  if (impl_->onThisRenderer(texture)) return true;
  auto found = impl_->framed.find(&texture);
  return found != impl_->framed.end() && found->second.texture.lock().get() == &texture;
}

size_t GLRenderer::pagePixels() const { return impl_->pagePixels(); }

size_t GLRenderer::mostPagePixels() const { return impl_->mostPagePixels; }

const GLFrameStats& GLRenderer::getLastFrameStats() const { return impl_->stats; }

void GLRenderer::beginFrame() {
  Impl& im = *impl_;
  im.stats = GLFrameStats();
#ifdef VOQ_DUMP_BATCH_BREAKS
  fprintf(stderr, "FRAME\n");
#endif
  im.stats.cpuMs = threadCpuMs();
  im.stats.wallMs = wallClockMs();
  im.vertices.clear();
  im.wideVertices.clear();
  im.commands.clear();
  im.lastDrawnStart = 0;
  im.fontLabel = nullptr;
  im.anyGlobalZ = false;
  im.clipDepth = 0;
  im.inStencil = false;
  im.clipStarts.clear();
  im.dropReleased();
  // Design units to clip space, as the Director's resolution policy places the design area.
  Director* director = Director::getInstance();
  const Size frame = director->getFrameSize(), design = director->getDesignResolutionSize();
  const float sx = director->getScaleX(), sy = director->getScaleY();
  const float left = (frame.width - design.width * sx) / 2, bottom = (frame.height - design.height * sy) / 2;
  im.projection =
      AffineTransform{2 * sx / frame.width,         0, 0, 2 * sy / frame.height, 2 * left / frame.width - 1,
                      2 * bottom / frame.height - 1};
  if (!im.usable) return;
  glBindFramebuffer(GL_FRAMEBUFFER, im.fbo);
  if (im.fbo)
    glViewport(0, 0, im.targetW, im.targetH);
  else if (im.viewW > 0)
    glViewport(im.viewX, im.viewY, im.viewW, im.viewH);
  else
    glViewport(0, 0, im.drawableW, im.drawableH);
  glDisable(GL_STENCIL_TEST);
  glStencilMask(0xff);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(im.clear.r / 255.0f, im.clear.g / 255.0f, im.clear.b / 255.0f, im.clear.a / 255.0f);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  im.letDeletedGo();
  // Pages made or let go mean a screen changed: what the driver and the uploads have freed since
  // (a page, decoding and compiling temporaries) goes back to the system instead of staying resident.
  if (im.pagesChanged) {
    im.pagesChanged = false;
    giveFreeHeapBack();
  }
}

void GLRenderer::endFrame() {
  Impl& im = *impl_;
  if (im.usable) {
    im.submit();
    im.dropRetired();
    im.checkErrors();
  }
  ++im.framesSeen;
  // Emitters of particle systems not drawn this frame are gone or hidden: drop them.
  for (auto it = im.emitters.begin(); it != im.emitters.end();) {
    if (it->second.seenFrame + 1 < im.framesSeen)
      it = im.emitters.erase(it);
    else
      ++it;
  }
  im.stats.cpuMs = threadCpuMs() - im.stats.cpuMs;
  im.stats.wallMs = wallClockMs() - im.stats.wallMs;
}

void GLRenderer::drawSolidRect(const AffineTransform& nodeToWorld, const Size& size, const Color4B& color) {
  Impl& im = *impl_;
  if (!im.usable || color.a == 0) return;
  const AffineTransform m = im.projection * nodeToWorld;
  Command& command = im.commandFor(im.atlasTexture(), &im.basic, BlendFunc::ALPHA_PREMULTIPLIED, nullptr);
  im.solidQuad(command, m, 0, 0, size.width, size.height, premultiplied(color, true));
}

void GLRenderer::drawNode(Node& node, const AffineTransform& nodeToWorld) {
  Impl& im = *impl_;
  if (!im.usable) return;
  im.currentGlobalZ = node.getGlobalZOrder();
  const size_t start = im.vertices.size();
  const AffineTransform m = im.projection * nodeToWorld;
#ifdef VOQ_DUMP_BATCH_BREAKS
  im.dumpNode = std::string(typeid(node).name()) + " " + node.getName();
#endif
  switch (im.kindOf(node)) {
    case Kind::SPRITE:
      im.drawSprite(static_cast<Sprite&>(node), m);
      break;
    case Kind::LETTER:
      im.drawLetter(static_cast<LabelLetter&>(node), m);
      break;
    case Kind::LABEL:
      im.drawLabelEffects(static_cast<Label&>(node), m);
      break;
    case Kind::SCALE9:
      im.drawScale9(static_cast<ui::Scale9Sprite&>(node), m);
      break;
    case Kind::DRAWNODE:
      im.drawShapes(static_cast<DrawNode&>(node), m);
      break;
    case Kind::PARTICLES:
      im.drawParticles(static_cast<ParticleSystem&>(node), m, nodeToWorld);
      break;
    case Kind::PROGRESS:
      im.drawProgress(static_cast<ProgressTimer&>(node), m);
      break;
    case Kind::OTHER:
      break;
  }
  if (im.vertices.size() > start) im.lastDrawnStart = start;
}

void GLRenderer::drawSpriteNow(Sprite& sprite, const AffineTransform& parentToWorld) {
  Impl& im = *impl_;
  if (!im.usable) return;
  im.currentGlobalZ = sprite.getGlobalZOrder();
  const size_t start = im.vertices.size();
  im.drawSprite(sprite, im.projection * parentToWorld * sprite.getNodeToParentTransform());
  if (im.vertices.size() > start) im.lastDrawnStart = start;
}

bool GLRenderer::beginClipping(ClippingNode& node, const AffineTransform& nodeToWorld) {
  Impl& im = *impl_;
  if (!im.usable || im.inStencil) return false;
  if (im.clipDepth >= 8) {
    im.logOnce("clipdepth", "GLRenderer: clipping nested deeper than 8 levels is drawn unclipped");
    return false;
  }
  ++im.clipDepth;
  Command begin;
  begin.type = CommandType::CLIP_BEGIN;
  begin.layer = im.clipDepth;
  begin.inverted = node.isInverted();
  begin.globalZ = node.getGlobalZOrder();
  im.openClip(begin);
  im.inStencil = true;
  im.stencilThreshold = node.getAlphaThreshold();
  node.getStencil()->visit(*this, nodeToWorld);
  im.inStencil = false;
  im.stencilThreshold = 1.0f;
  Command content = begin;
  content.type = CommandType::CLIP_CONTENT;
  im.openClipContent(content);
  return true;
}

void GLRenderer::endClipping(ClippingNode& node) {
  Impl& im = *impl_;
  Command end;
  end.type = CommandType::CLIP_END;
  end.layer = im.clipDepth;
  end.globalZ = node.getGlobalZOrder();
  im.closeClip(end, node.isInverted());
  --im.clipDepth;
}

bool GLRenderer::beginRectClipping(const AffineTransform& nodeToWorld, const Size& size) {
  Impl& im = *impl_;
  if (!im.usable || im.inStencil || im.clipDepth >= 8) return false;
  ++im.clipDepth;
  Command begin;
  begin.type = CommandType::CLIP_BEGIN;
  begin.layer = im.clipDepth;
  begin.globalZ = im.currentGlobalZ;
  im.openClip(begin);
  im.inStencil = true;
  im.stencilThreshold = 1.0f;
  Command& command = im.commandFor(im.atlasTexture(), &im.basic, BlendFunc::ALPHA_PREMULTIPLIED, nullptr);
  im.solidQuad(command, im.projection * nodeToWorld, 0, 0, size.width, size.height, Color4B::WHITE);
  im.inStencil = false;
  Command content = begin;
  content.type = CommandType::CLIP_CONTENT;
  im.openClipContent(content);
  return true;
}

void GLRenderer::endRectClipping() {
  Impl& im = *impl_;
  Command end;
  end.type = CommandType::CLIP_END;
  end.layer = im.clipDepth;
  end.globalZ = im.currentGlobalZ;
  im.closeClip(end, false);
  --im.clipDepth;
}

}  // namespace engine
