/*
 * Derives a resource's name and its type word from a file path, both by way of the lower-case
 * extension. Names are built by looking the extension text up in one table. Type words are hashes,
 * so a second table is hashed once and searched by hash to find the kind behind a type. An
 * extension or type without a row passes through unchanged in both lookups.
 */
#include "engine/resources/resource_names.h"

#include <array>
#include <cstring>

#include "engine/core/text_util.h"

namespace engine {
namespace {

struct KindRow {
  const char* extension;
  const char* kind;
};

// Kind endings of resource names.
constexpr KindRow kNameKinds[] = {
    {".pps", ".imge"},   {".bmp", ".imge"},    {".png", ".imge"},   {".gif", ".imge"},
    {".jpg", ".imge"},   {".jpeg", ".imge"},   {".ico", ".imge"},   {".tga", ".imge"},
    {".tif", ".imge"},   {".mng", ".imge"},    {".pcx", ".imge"},   {".wbmp", ".imge"},
    {".wmf", ".imge"},   {".mp3", ".sound"},   {".wav", ".sound"},  {".mid", ".sound"},
    {".ogg", ".sound"},  {".sound", ".sound"}, {".txt", ".text"},   {".doc", ".text"},
    {".ini", ".ini"},    {".qji", ".ini"},     {".avi", ".vedio"},  {".rm", ".vedio"},
    {".rmvb", ".vedio"}, {".mpeg", ".vedio"},  {".qjs", ".script"}, {".lua", ".script"},
    {".swf", ".flash"},  {".flv", ".flash"},   {".htm", ".http"},   {".html", ".http"},
    {".asp", ".http"},   {".aspx", ".http"},   {".jsp", ".http"},   {".php", ".http"},
    {".cgi", ".http"},
};

// Kinds of type words: the extensions that name a kind of resource the engine plays or shows.
// Text and ini files have a name ending but no row here, so their kind is their type.
constexpr KindRow kTypeKinds[] = {
    {".pps", ".imge"},   {".png", ".imge"},   {".jpg", ".imge"},   {".jpeg", ".imge"},
    {".gif", ".imge"},   {".bmp", ".imge"},   {".mng", ".imge"},   {".ico", ".imge"},
    {".tga", ".imge"},   {".tif", ".imge"},   {".pcx", ".imge"},   {".wbmp", ".imge"},
    {".wmf", ".imge"},   {".mp3", ".sound"},  {".wav", ".sound"},  {".ogg", ".sound"},
    {".mid", ".sound"},  {".lua", ".script"}, {".qjs", ".script"}, {".swf", ".flash"},
    {".flv", ".flash"},  {".avi", ".vedio"},  {".rm", ".vedio"},   {".rmvb", ".vedio"},
    {".mpeg", ".vedio"}, {".htm", ".http"},   {".asp", ".http"},   {".html", ".http"},
    {".aspx", ".http"},  {".jsp", ".http"},   {".php", ".http"},   {".cgi", ".http"},
};
// The 32 is repeated in the array type of TypeKindTable, so a row added to or taken from
// kTypeKinds must change both; this check stops the build otherwise.
static_assert(std::size(kTypeKinds) == 32);

struct HashedRow {
  uint32_t type;
  uint32_t kind;
};

const std::array<HashedRow, 32>& TypeKindTable() {
  // Filled on the first call and kept for the life of the program; the language runs the
  // initialiser of a local static once, even when several threads arrive together.
  static const std::array<HashedRow, 32> table = [] {
    std::array<HashedRow, 32> t{};
    for (size_t i = 0; i < t.size(); ++i) {
      t[i] = {static_cast<uint32_t>(RSHash(kTypeKinds[i].extension)),
              static_cast<uint32_t>(RSHash(kTypeKinds[i].kind))};
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string AppendKindExtension(const std::string& extension) {
  for (const KindRow& row : kNameKinds) {
    // The comparison is exact, so ".PNG" would match no row and come back as it is.
    if (extension == row.extension) return row.kind;
  }
  return extension;
}

uint32_t KindOfType(uint32_t type) {
  for (const HashedRow& row : TypeKindTable()) {
    if (row.type == type) return row.kind;
  }
  return type;
}

std::string ResourceNameOfFile(const char* path, const char* alias) {
  std::string name = alias ? std::string(alias) : GetFileBaseName(path);
  // The alias replaces the title but not the ending, which still comes from the path: "a/b.ogg"
  // with alias "Theme" gives "Theme.sound".
  name += AppendKindExtension(GetFileExtLower(path));
  // The limit covers the finished name and cuts from its end: a 257-character title plus ".imge"
  // makes 262, of which 259 remain.
  if (name.size() > kMaxResourceName) name.resize(kMaxResourceName);
  return name;
}

uint32_t ResourceTypeOfFile(const char* path) {
  return static_cast<uint32_t>(RSHash(GetFileExtLower(path).c_str()));
}

}  // namespace engine
