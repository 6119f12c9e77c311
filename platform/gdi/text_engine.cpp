/*
 * Holds the process-wide text engine: a fontconfig-backed pango font map with one context per text
 * quality, plus a registry of fonts added from files or from bytes. Engine() builds it once on
 * first use, and LockText guards it. The registry functions take the lock themselves, while
 * NewLayout expects the caller to hold it. Bytes are written into a private folder as files named
 * by their content and counted per registration handle. Files and bytes alike are added to
 * fontconfig as application fonts. After each change the font map and contexts are notified, so
 * layouts and metrics made later see the new set.
 */
#include "platform/gdi/text_engine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/gdi/gdi_state.h"
#include "platform/base/report.h"

namespace platform {

// contexts is indexed by QualityIndex. memoryFonts maps a content key to its file and the number
// of live registrations of it; registrations maps each handed-out handle back to that key.
// nextRegistration starts at 1, so a handle is never null, and null signals failure.
struct TextEngine {
  std::recursive_mutex lock;
  PangoFontMap* fontMap = nullptr;
  PangoContext* contexts[3] = {nullptr, nullptr, nullptr};  // by TextQuality
  std::string fontFolder;  // private folder for fonts added from memory (created on first use)
  struct MemoryFont {
    std::string path;
    int references = 0;
  };
  std::map<std::string, MemoryFont> memoryFonts;  // by content key
  std::map<void*, std::string> registrations;  // registration handle -> content key
  std::map<std::string, int> fontFiles;  // AddFontResourceEx paths and their counts
  std::uintptr_t nextRegistration = 1;
};

namespace {

// call_once on the shared GDI state makes concurrent first callers wait until the engine exists.
// Only then is gdi.text set.
TextEngine& Engine() {
  GdiState& gdi = GdiProcessState();
  std::call_once(gdi.textOnce, [&gdi] {
    auto* engine = new TextEngine();
    FcInit();
    engine->fontMap = pango_cairo_font_map_new();
    // This order must match QualityIndex (GridFit 0, Smooth 1, Aliased 2), since contexts[i] is
    // filled from qualities[i].
    const TextQuality qualities[3] = {TextQuality::GridFit, TextQuality::Smooth, TextQuality::Aliased};
    for (int i = 0; i < 3; ++i) {
      PangoContext* context = pango_font_map_create_context(engine->fontMap);
      pango_cairo_context_set_resolution(context, 96.0);
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
      switch (qualities[i]) {
        case TextQuality::GridFit:
          cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
          cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
          cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
          break;
        case TextQuality::Smooth:
          cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
          cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
          cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
          break;
        case TextQuality::Aliased:
          cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
          cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
          cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
          break;
      }
      pango_cairo_context_set_font_options(context, options);
      cairo_font_options_destroy(options);
      // Glyph positions stay fractional only for Smooth, matching its unhinted metrics.
      pango_context_set_round_glyph_positions(context, qualities[i] != TextQuality::Smooth);
      engine->contexts[i] = context;
    }
    gdi.text = engine;
    // Fonts written from memory are private to the process: remove them when it ends.
    std::atexit([] {
      TextEngine* e = GdiProcessState().text;
      if (!e) return;
      for (const auto& [key, font] : e->memoryFonts) std::remove(font.path.c_str());
      if (!e->fontFolder.empty()) rmdir(e->fontFolder.c_str());
    });
  });
  return *gdi.text;
}

// Values outside the enum fall back to the GridFit context.
int QualityIndex(TextQuality q) {
  switch (q) {
    case TextQuality::GridFit: return 0;
    case TextQuality::Smooth: return 1;
    case TextQuality::Aliased: return 2;
  }
  return 0;
}

// An empty family becomes "Sans". A size below 0.5 px is raised to 0.5, then converted to pango
// units. A weight such as 50 becomes 100. The caller frees the description.
PangoFontDescription* Describe(const TextStyle& style) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, style.family.empty() ? "Sans" : style.family.c_str());
  pango_font_description_set_absolute_size(desc, std::max(style.pixelSize, 0.5) * PANGO_SCALE);
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(std::clamp(style.weight, 100, 1000)));
  pango_font_description_set_style(desc, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

// Each byte is cast to unsigned char before tolower, because passing a negative char to tolower is
// undefined.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// After the set of fonts changed: fontconfig sees the new files, pango drops its caches.
void ReloadFonts(TextEngine& e) {
  FcConfigAppFontClear(nullptr);
  for (const auto& [key, font] : e.memoryFonts)
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(font.path.c_str()));
  for (const auto& [path, count] : e.fontFiles)
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
  pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(e.fontMap));
  for (PangoContext* c : e.contexts) pango_context_changed(c);
}

// The key is the hash in 16 hex digits, then '-' and the byte count, for example "...-2048". It
// also serves as the file name. At most 16 + 1 + 20 digits + NUL = 38 bytes, which fits in 48.
std::string ContentKey(const void* data, std::size_t size) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  char key[48];
  std::snprintf(key, sizeof key, "%016llx-%zu", static_cast<unsigned long long>(hash), size);
  return key;
}

// Uses XDG_RUNTIME_DIR when it is set and non-empty, else /tmp. mkdtemp rewrites the template in
// place, hence the writable copy. On failure fontFolder stays empty, so the next call tries again.
bool EnsureFontFolder(TextEngine& e) {
  if (!e.fontFolder.empty()) return true;
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zelvo-fonts-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    ReportSystemFailure("cannot create the private font folder");
    return false;
  }
  e.fontFolder = buffer.data();
  return true;
}

}  // namespace

// The first call also builds the engine.
std::unique_lock<std::recursive_mutex> LockText() { return std::unique_lock<std::recursive_mutex>(Engine().lock); }

// Takes no lock; callers using the returned context hold LockText.
PangoContext* TextContext(TextQuality quality) { return Engine().contexts[QualityIndex(quality)]; }

PangoLayout* NewLayout(const TextStyle& style, const std::string& text, TextQuality quality) {
  PangoLayout* layout = pango_layout_new(TextContext(quality));
  PangoFontDescription* desc = Describe(style);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  // The attributes carry default ranges and so apply to the whole text. Layouts with neither
  // underline nor strikeout get no attribute list at all.
  if (style.underline || style.strikeout) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (style.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style.strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  return layout;
}

// When pango returns no metrics, all fields stay zero. Values are converted from pango units: an
// ascent of 11264 units gives 11264 / 1024 = 11 px.
FontMetrics MetricsOf(const TextStyle& style, TextQuality quality) {
  FontMetrics m;
  PangoFontDescription* desc = Describe(style);
  PangoFontMetrics* metrics = pango_context_get_metrics(TextContext(quality), desc, nullptr);
  pango_font_description_free(desc);
  if (!metrics) return m;
  m.ascent = pango_font_metrics_get_ascent(metrics) / static_cast<double>(PANGO_SCALE);
  m.descent = pango_font_metrics_get_descent(metrics) / static_cast<double>(PANGO_SCALE);
  m.averageCharWidth = pango_font_metrics_get_approximate_char_width(metrics) / static_cast<double>(PANGO_SCALE);
  pango_font_metrics_unref(metrics);
  return m;
}

// Configuration substitution adds aliases to the requested family. Only strongly bound names are
// accepted, because weakly bound ones are the generic defaults appended to every pattern. The
// family is available when the best match's family, compared in lower case, is one of the accepted
// names.
bool FamilyAvailable(const std::string& family) {
  if (family.empty()) return false;
  auto lock = LockText();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  std::vector<std::string> accepted;
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (value.type == FcTypeString && binding != FcValueBindingWeak)
      accepted.push_back(Lower(reinterpret_cast<const char*>(value.u.s)));
  }
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  if (match) {
    FcChar8* name = nullptr;
    for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      found = std::find(accepted.begin(), accepted.end(), Lower(reinterpret_cast<const char*>(name))) != accepted.end();
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

// The id -1 queries every face in the file. Within a face, each English or untagged name
// overwrites the choice, so the last one wins. When no name is English the first name is kept:
// names [X (de), Y (fr)] give X. Duplicates across faces are listed once.
std::vector<std::string> FamiliesOfFile(const std::string& path) {
  std::vector<std::string> out;
  FcFontSet* set = FcFontSetCreate();
  FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), -1, nullptr, nullptr, set);
  for (int f = 0; f < set->nfont; ++f) {
    // The legacy family (the last family name in fontconfig's list, English preferred) is the one
    // GDI+ reports: "Open Sans Semibold" rather than "Open Sans".
    std::string chosen;
    FcChar8* name = nullptr;
    FcChar8* lang = nullptr;
    for (int i = 0; FcPatternGetString(set->fonts[f], FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      const bool english = FcPatternGetString(set->fonts[f], FC_FAMILYLANG, i, &lang) != FcResultMatch ||
                           std::string(reinterpret_cast<const char*>(lang)).rfind("en", 0) == 0;
      if (english || chosen.empty()) chosen = reinterpret_cast<const char*>(name);
    }
    if (!chosen.empty() && std::find(out.begin(), out.end(), chosen) == out.end()) out.push_back(chosen);
  }
  FcFontSetDestroy(set);
  return out;
}

// Empty input returns null. Bytes seen before map to the same key and only gain a reference. New
// bytes are written to <folder>/<key>.ttf and kept only if fontconfig finds a face in them. Every
// call, including one for duplicate bytes, returns a fresh handle, and families are read again
// from the file.
void* RegisterFontBytes(const void* data, std::size_t size, std::vector<std::string>* families) {
  if (!data || size == 0) return nullptr;
  auto lock = LockText();
  TextEngine& e = Engine();
  const std::string key = ContentKey(data, size);
  auto it = e.memoryFonts.find(key);
  if (it == e.memoryFonts.end()) {
    if (!EnsureFontFolder(e)) return nullptr;
    const std::string path = e.fontFolder + "/" + key + ".ttf";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
      ReportSystemFailure("cannot write a font file");
      return nullptr;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    // A partial write or an unparseable file is deleted, so the folder holds only registered
    // fonts.
    if (!written || FamiliesOfFile(path).empty()) {
      std::remove(path.c_str());
      return nullptr;  // not a font
    }
    it = e.memoryFonts.emplace(key, TextEngine::MemoryFont{path, 0}).first;
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(e.fontMap));
    for (PangoContext* c : e.contexts) pango_context_changed(c);
  }
  // Registering the same bytes twice gives two references. The file is deleted only when the
  // second handle is released.
  ++it->second.references;
  if (families) *families = FamiliesOfFile(it->second.path);
  void* handle = reinterpret_cast<void*>(e.nextRegistration++);
  e.registrations[handle] = key;
  return handle;
}

// An unknown or already-released handle returns false. The registration is dropped before the font
// lookup result is used. Only the last reference deletes the file and triggers ReloadFonts.
bool UnregisterFontBytes(void* registration) {
  auto lock = LockText();
  TextEngine& e = Engine();
  auto it = e.registrations.find(registration);
  if (it == e.registrations.end()) return false;
  auto font = e.memoryFonts.find(it->second);
  e.registrations.erase(it);
  if (font != e.memoryFonts.end() && --font->second.references <= 0) {
    std::remove(font->second.path.c_str());
    e.memoryFonts.erase(font);
    ReloadFonts(e);
  }
  return true;
}

// Returns the number of family names, or 0 when the file holds no face; such files never enter
// fontFiles. The path is counted per call, but fontconfig and pango are told only on its first
// registration. ReloadFonts re-adds registered files, so they survive the removal of memory fonts.
int RegisterFontFile(const std::string& path, std::vector<std::string>* families) {
  auto lock = LockText();
  TextEngine& e = Engine();
  std::vector<std::string> found = FamiliesOfFile(path);
  if (found.empty()) return 0;
  if (e.fontFiles[path]++ == 0) {
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(e.fontMap));
    for (PangoContext* c : e.contexts) pango_context_changed(c);
  }
  const int count = static_cast<int>(found.size());
  if (families) *families = std::move(found);
  return count;
}

}  // namespace platform
