/*
 * Keeps registry-style keys and values in one text file, read and parsed afresh by each operation
 * and rewritten whole by each change. The public readers and writers lock StoreMutex, Load the
 * file into a flat Store, search or edit its items, and writers hand the result to Save. Key paths
 * are first brought to one form by SplitKey and JoinKey, then compared without regard to letter
 * case. StoreMutex covers the whole load, edit and save, so no thread overwrites another's change;
 * it is not recursive, so these functions must not call one another while holding it.
 */
#include "platform/registry.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/fs.h"
#include "platform/text.h"

namespace plat::registry {
namespace {

// 4 << 20 = 4194304 bytes, the limit Load gives to ReadFileBytes.
constexpr size_t kMaxStoreBytes = 4u << 20;
// Parse skips this line only at the very top and does not require it. If the text changes, the
// header of existing files is kept as an unknown line.
constexpr std::string_view kHeader = "QDZV-REGISTRY 1";

// One line of the store: a key (type 'k') or a value of a key ('s' text, 'd' number).
struct Item {
  // Stored in the file as the digit '0' plus the value, so the numbers of Root are part of the
  // format.
  Root root;
  std::string key;  // normalised path
  std::string name;
  char type;
  std::string value;
};

// Items stay in file order. A value may stand without a 'k' item for its key, since Parse does not
// check for one.
struct Store {
  std::vector<Item> items;
  std::vector<std::string> unknownLines;  // kept as they were
};

std::mutex& StoreMutex() {
  static std::mutex m;
  return m;
}
// Separate from StoreMutex because Folder is called while StoreMutex is held; sharing one lock
// would deadlock. Taking StoreMutex while holding this one would reverse the order.
std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}
// Use only under FolderMutex. Empty means that no override is set.
std::string& FolderOverride() {
  static std::string dir;
  return dir;
}

// Splits at '\' (and '/'), skipping the second byte of two-byte characters, which may be 0x5C.
std::vector<std::string> SplitKey(std::string_view key) {
  // Empty names are dropped, so leading, doubled and trailing separators vanish: \Soft\\App/ gives
  // Soft and App.
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < key.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    if (IsGbkLeadByte(c) && i + 1 < key.size()) {
      current.push_back(key[i]);
      current.push_back(key[++i]);
    } else if (c == '\\' || c == '/') {
      if (!current.empty()) parts.push_back(std::move(current));
      // A moved-from string has unspecified content, so it must be cleared before reuse.
      current.clear();
    } else {
      current.push_back(key[i]);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

// Joins the first count names, which must not exceed the size of parts; SetValue uses smaller
// counts to name the parent keys.
std::string JoinKey(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out.push_back('\\');
    out += parts[i];
  }
  return out;
}

// Tabs and newlines delimit the file and Parse strips a trailing carriage return, so none may
// appear raw in data. It works byte by byte: a two-byte character 0x95 0x5C is written as 0x95
// 0x5C 0x5C, and Unescape restores it.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      // Zero means no known escape: the backslash is then kept as an ordinary character, as is one
      // at the very end.
      char mapped = n == '\\' ? '\\' : n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : 0;
      if (mapped) {
        out.push_back(mapped);
        ++i;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Empty fields are kept, so n tabs give n + 1 fields. The views point into line and live only as
// long as its text.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  for (;;) {
    size_t tab = line.find('\t', pos);
    fields.push_back(
        line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    if (tab == std::string_view::npos) break;
    pos = tab + 1;
  }
  return fields;
}

// Accepts three fields for a key (K, root, key) or six for a value (V, root, key, name, type,
// value). On false the item may be half filled and must be discarded.
bool ParseLine(std::string_view line, Item& item) {
  std::vector<std::string_view> f = SplitTabs(line);
  if (f.size() < 3 || f[1].size() != 1 || f[1][0] < '0' || f[1][0] > '2') return false;
  item.root = static_cast<Root>(f[1][0] - '0');
  // Unescape must come before the split: with 0x5C still doubled, the second one after a two-byte
  // character would be taken for a separator.
  std::vector<std::string> parts = SplitKey(Unescape(f[2]));
  if (parts.empty()) return false;
  item.key = JoinKey(parts, parts.size());
  if (f[0] == "K" && f.size() == 3) {
    item.type = 'k';
    return true;
  }
  if (f[0] != "V" || f.size() != 6 || f[4].size() != 1) return false;
  item.name = Unescape(f[3]);
  item.type = f[4][0];
  item.value = Unescape(f[5]);
  if (item.type == 'd') {
    // Ten digits are enough for 4294967295 and keep n far from overflowing 64 bits before the
    // range test.
    if (item.value.empty() || item.value.size() > 10) return false;
    uint64_t n = 0;
    for (char c : item.value) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > UINT32_MAX) return false;
    // Drops leading zeros: 007 becomes 7.
    item.value = std::to_string(n);
    return true;
  }
  return item.type == 's';
}

Store Parse(std::string_view text) {
  Store store;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first && line == kHeader) {
      first = false;
      continue;
    }
    first = false;
    // Blank lines are dropped, not kept as unknown lines.
    if (line.empty()) continue;
    Item item;
    if (ParseLine(line, item)) {
      store.items.push_back(std::move(item));
    } else {
      store.unknownLines.emplace_back(raw);  // byte for byte
    }
  }
  return store;
}

std::string Serialise(const Store& store) {
  std::string out(kHeader);
  out += "\n";
  for (const Item& it : store.items) {
    char root = static_cast<char>('0' + static_cast<int>(it.root));
    if (it.type == 'k') {
      out += "K\t";
      out += root;
      out.append("\t").append(Escape(it.key)).append("\n");
    } else {
      out += "V\t";
      out += root;
      out.append("\t").append(Escape(it.key)).append("\t").append(Escape(it.name)).append("\t");
      out.push_back(it.type);
      out.append("\t").append(Escape(it.value)).append("\n");
    }
  }
  // Unknown lines end up behind all items, wherever they stood before.
  for (const std::string& line : store.unknownLines) out += line + "\n";
  return out;
}

std::string StorePath() {
  std::string dir = Folder();
  return FromLinuxPath(dir + "/registry.dat");
}

// Loads the store; false when it exists but cannot be read (then nothing may be written).
bool Load(Store& store) {
  std::string text;
  FileStatus status = ReadFileBytes(StorePath(), text, kMaxStoreBytes);
  // A missing file is an empty store, so the first write can create it.
  if (status == FileStatus::kNotFound) return true;
  if (status != FileStatus::kOk) return false;
  store = Parse(text);
  return true;
}

bool Save(const Store& store) {
  std::string text = Serialise(store);
  return MakeDirectoryTree(FromLinuxPath(Folder() + "/")) &&
         WriteFileBytes(StorePath(), text.data(), text.size());
}

// Compares the whole path as one text, so key must already be normalised.
bool SameKey(const Item& it, Root root, std::string_view key) {
  return it.root == root && GbkEqualsNoCase(it.key, key);
}

// True when `key` is `ancestor` or lies below it (compared name by name).
bool IsWithin(const std::string& key, const std::string& ancestor) {
  // Comparing names rather than a text prefix keeps Soft\App2 out of Soft\App. An ancestor without
  // names contains everything.
  std::vector<std::string> kp = SplitKey(key), ap = SplitKey(ancestor);
  if (kp.size() < ap.size()) return false;
  for (size_t i = 0; i < ap.size(); ++i) {
    if (!GbkEqualsNoCase(kp[i], ap[i])) return false;
  }
  return true;
}

std::string Normalise(std::string_view key) {
  std::vector<std::string> parts = SplitKey(key);
  return JoinKey(parts, parts.size());
}

// The result points into s.items and is valid only while the store lives unchanged. Of duplicates,
// the first wins.
const Item* FindValue(const Store& s, Root root, const std::string& key, std::string_view name) {
  for (const Item& it : s.items) {
    if (it.type != 'k' && SameKey(it, root, key) && GbkEqualsNoCase(it.name, name)) return &it;
  }
  return nullptr;
}

bool SetValue(Root root, std::string_view rawKey, std::string_view name, char type,
              std::string value) {
  std::string key = Normalise(rawKey);
  if (key.empty()) return false;
  std::lock_guard<std::mutex> lock(StoreMutex());
  Store store;
  if (!Load(store)) return false;
  // Every key above the value exists too, as in the system registry.
  std::vector<std::string> parts = SplitKey(key);
  // For Soft\App\View this checks Soft, Soft\App and Soft\App\View, and adds those that are
  // missing.
  for (size_t n = 1; n <= parts.size(); ++n) {
    std::string k = JoinKey(parts, n);
    bool exists = false;
    for (const Item& it : store.items) exists = exists || (it.type == 'k' && SameKey(it, root, k));
    if (!exists) store.items.push_back({root, k, "", 'k', ""});
  }
  bool replaced = false;
  for (Item& it : store.items) {
    if (it.type != 'k' && SameKey(it, root, key) && GbkEqualsNoCase(it.name, name)) {
      // The type may change with the value; key and name keep the spelling they were first stored
      // with.
      it.type = type;
      it.value = value;
      replaced = true;
      break;
    }
  }
  if (!replaced) store.items.push_back({root, key, std::string(name), type, std::move(value)});
  return Save(store);
}

}  // namespace

void SetFolder(std::string_view linuxDir) {
  std::lock_guard<std::mutex> lock(FolderMutex());
  FolderOverride().assign(linuxDir);
}

std::string Folder() {
  {
    std::lock_guard<std::mutex> lock(FolderMutex());
    if (!FolderOverride().empty()) return FolderOverride();
  }
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path counts; a relative one is passed over in favour of HOME.
  if (xdg && *xdg == '/') return std::string(xdg) + "/qdzv";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/qdzv";
}

bool SetString(Root root, std::string_view key, std::string_view name, std::string_view value) {
  return SetValue(root, key, name, 's', std::string(value));
}

bool SetNumber(Root root, std::string_view key, std::string_view name, uint32_t value) {
  return SetValue(root, key, name, 'd', std::to_string(value));
}

// On false, value is left untouched.
bool GetString(Root root, std::string_view key, std::string_view name, std::string& value) {
  std::lock_guard<std::mutex> lock(StoreMutex());
  Store store;
  if (!Load(store)) return false;
  const Item* it = FindValue(store, root, Normalise(key), name);
  if (!it || it->type != 's') return false;
  value = it->value;
  return true;
}

bool GetNumber(Root root, std::string_view key, std::string_view name, uint32_t& value) {
  std::lock_guard<std::mutex> lock(StoreMutex());
  Store store;
  if (!Load(store)) return false;
  const Item* it = FindValue(store, root, Normalise(key), name);
  if (!it || it->type != 'd') return false;
  // Needs no error check: ParseLine lets in only digits up to UINT32_MAX.
  value = static_cast<uint32_t>(std::strtoul(it->value.c_str(), nullptr, 10));
  return true;
}

bool KeyExists(Root root, std::string_view key) {
  std::string k = Normalise(key);
  if (k.empty()) return false;
  std::lock_guard<std::mutex> lock(StoreMutex());
  Store store;
  if (!Load(store)) return false;
  for (const Item& it : store.items) {
    // Only a 'k' item counts; a value line alone does not make its key exist.
    if (it.type == 'k' && SameKey(it, root, k)) return true;
  }
  return false;
}

bool RemoveValue(Root root, std::string_view key, std::string_view name) {
  std::string k = Normalise(key);
  std::lock_guard<std::mutex> lock(StoreMutex());
  Store store;
  if (!Load(store)) return false;
  size_t removed = std::erase_if(store.items, [&](const Item& it) {
    return it.type != 'k' && SameKey(it, root, k) && GbkEqualsNoCase(it.name, name);
  });
  // When nothing matched, the file is not rewritten. False can also mean that saving failed.
  return removed != 0 && Save(store);
}

bool RemoveKey(Root root, std::string_view key) {
  std::string k = Normalise(key);
  // An empty path would match every item of the root in IsWithin and wipe it.
  if (k.empty()) return false;
  std::lock_guard<std::mutex> lock(StoreMutex());
  Store store;
  if (!Load(store)) return false;
  size_t removed = std::erase_if(
      store.items, [&](const Item& it) { return it.root == root && IsWithin(it.key, k); });
  return removed != 0 && Save(store);
}

// Works on text alone, so it needs neither the lock nor the file.
std::string NormaliseStoreText(std::string_view text) {
  return Serialise(Parse(text));
}

}  // namespace plat::registry
