/*
 * Maps GBK program paths onto the Linux file system and does the file work on the result. The
 * functions that take a program path turn it into a Linux path with ToLinuxPath first, treat an
 * empty answer as failure and then use plain POSIX calls; names go back to the program as GBK. The
 * mapping looks at the disk on each call and caches nothing, so it holds only while the folders
 * stay as they were. The shared state is the override folder, guarded by ExeMutex, and the counter
 * that names temporary files.
 */
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/text.h"

namespace plat {
namespace {

bool IsSep(char c) {
  return c == '\\' || c == '/';
}

// Uses lstat, so a link whose target is gone still counts as an existing name and keeps its
// spelling; PathExists uses stat and answers false for it.
bool LinuxExists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Folds A to Z only. Bytes of multi-byte UTF-8 characters are 0x80 or above and must match
// exactly.
bool AsciiEqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Finds the entry of `dir` whose UTF-8 name equals `name` ignoring ASCII case. Several
// candidates: the smallest name wins, so the answer does not depend on the folder's order.
bool FindNoCase(const std::string& dir, std::string_view name, std::string& found) {
  // An empty folder means the first name of a relative path, which is looked up in the current
  // directory.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = ::readdir(d)) {
    std::string_view candidate(e->d_name);
    if (!AsciiEqualsNoCase(candidate, name)) continue;
    // The candidate points into the buffer readdir may reuse, so the winner is copied. With "Data"
    // and "DATA" on disk, "data" finds "DATA", since 'A' sorts before 'a'.
    if (!any || candidate < std::string_view(found)) found.assign(candidate);
    any = true;
  }
  ::closedir(d);
  return any;
}

// An empty base gets no slash, so a relative path stays relative: "" and "a" give "a", "/" and "a"
// give "/a".
std::string JoinLinux(const std::string& base, std::string_view name) {
  std::string out = base;
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::mutex& ExeMutex() {
  static std::mutex m;
  return m;
}
std::string& ExeOverride() {
  static std::string dir;
  return dir;
}

std::string RealExeLinuxPath() {
  char buf[PATH_MAX];
  // readlink writes no terminator; the string is built from the returned count.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "/qdzv";
  return std::string(buf, static_cast<size_t>(n));
}

std::string ExeLinuxPath() {
  std::string real = RealExeLinuxPath();
  // Held until the join is done, because dir refers to the shared string itself. With the override
  // "/tmp/t", a program at "/opt/app/run" is reported as "/tmp/t/run".
  std::lock_guard<std::mutex> lock(ExeMutex());
  const std::string& dir = ExeOverride();
  if (dir.empty()) return real;
  size_t slash = real.rfind('/');
  return JoinLinux(dir, slash == std::string::npos ? real : real.substr(slash + 1));
}

template <typename Buffer>
FileStatus ReadInto(std::string_view path, Buffer& out, size_t maxBytes) {
  out.clear();
  std::string p = ToLinuxPath(path);
  if (p.empty()) return FileStatus::kNotFound;
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? FileStatus::kNotFound : FileStatus::kIoError;
  struct stat st;
  // Asks the open descriptor, not the path, so the size belongs to the very file that is read. A
  // folder can be opened read-only too and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileStatus::kIoError;
  }
  // Compared in 64 bits before the buffer is resized, so an oversized file costs no memory.
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return FileStatus::kTooLarge;
  }
  size_t size = static_cast<size_t>(st.st_size);
  out.resize(size);
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    // An early end or a read error leaves got short of size, which the check after the loop
    // reports as kIoError.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // The file must end where its size said: a file that shrank or grew while it was read is not
  // the file whose size was checked.
  char extra;
  // One byte is asked for past the expected end and must not arrive. If a 10-byte file has grown
  // to 12, got is 10 but more is 1, and the read fails.
  ssize_t more = got == size ? ::read(fd, &extra, 1) : 0;
  ::close(fd);
  if (got != size || more != 0) {
    out.clear();
    return FileStatus::kIoError;
  }
  return FileStatus::kOk;
}

// write may accept fewer bytes than offered, so the loop goes on from where it stopped. Size 0
// succeeds without a write.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string ToLinuxPath(std::string_view path) {
  if (path.empty()) return "";
  std::string utf8;
  // Converted before it is split: the second byte of a GBK character can be 0x5C, the code of '\',
  // and would be taken for a separator. In UTF-8 such a byte is only ever the character itself.
  if (!GbkToUtf8(path, utf8)) return "";
  std::string_view rest(utf8);
  std::string out;
  bool absolute = false;
  // The drive letter makes the path absolute even without a separator after it: "C:a" becomes
  // "/a", not a path relative to a current folder of that drive.
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    rest.remove_prefix(2);
    absolute = true;
  }
  if (!rest.empty() && IsSep(rest[0])) absolute = true;
  // Taken after the drive is cut off. For "C:\" this is true, but out is already "/" and gets no
  // second slash.
  bool trailing = !rest.empty() && IsSep(rest.back());
  if (absolute) out = "/";

  bool lookingUp = true;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSep(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !IsSep(rest[j])) ++j;
    if (j == i) break;
    std::string_view name = rest.substr(i, j - i);
    i = j;
    std::string candidate = JoinLinux(out, name);
    // The exact spelling is tried first, so a folder is scanned only on a miss. Each name found
    // feeds the next lookup: with "/game/Data.txt" on disk, "C:\Game\DATA.TXT" becomes "/game" and
    // then "/game/Data.txt". "." and ".." are passed on unresolved.
    if (lookingUp && name != "." && name != ".." && !LinuxExists(candidate)) {
      std::string found;
      if (FindNoCase(out, name, found)) {
        candidate = JoinLinux(out, found);
      } else {
        lookingUp = false;  // nothing below a missing name can exist
      }
    }
    out = std::move(candidate);
  }
  if (trailing && !out.empty() && out.back() != '/') out.push_back('/');
  if (out.empty()) out.push_back('.');
  return out;
}

std::string FromLinuxPath(std::string_view linuxPath) {
  std::string gbk = Utf8ToGbk(linuxPath);
  // A plain byte replacement works after the conversion, since '/' (0x2F) lies below the range of
  // GBK second bytes.
  std::replace(gbk.begin(), gbk.end(), '/', '\\');
  return gbk;
}

std::string GetExePath() {
  return FromLinuxPath(ExeLinuxPath());
}

std::string GetExeDirectory() {
  std::string exe = ExeLinuxPath();
  size_t slash = exe.rfind('/');
  // Cut while still in Linux form, where '/' can only be a separator; the slash is kept and
  // becomes the closing '\'.
  return FromLinuxPath(slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1));
}

void OverrideExeDirectory(std::string_view linuxDir) {
  std::lock_guard<std::mutex> lock(ExeMutex());
  ExeOverride().assign(linuxDir);
}

std::string GetTempDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, which also keeps dir.back() valid below.
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  if (dir.back() != '/') dir.push_back('/');
  return FromLinuxPath(dir);
}

bool PathExists(std::string_view path) {
  std::string p = ToLinuxPath(path);
  struct stat st;
  return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

bool IsDirectory(std::string_view path) {
  std::string p = ToLinuxPath(path);
  struct stat st;
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool GetFileSize(std::string_view path, uint64_t& size) {
  std::string p = ToLinuxPath(path);
  struct stat st;
  // On failure size is left as it was. Folders and devices fail as well as missing names.
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool RemoveFile(std::string_view path) {
  std::string p = ToLinuxPath(path);
  return !p.empty() && ::unlink(p.c_str()) == 0;
}

bool MakeDirectory(std::string_view path) {
  std::string p = ToLinuxPath(path);
  if (p.empty()) return false;
  if (::mkdir(p.c_str(), 0777) == 0) return true;
  struct stat st;
  // mkdir comes first and the check after it, so a folder made by someone else in between still
  // counts as success. errno is tested before stat can change it.
  return errno == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectoryTree(std::string_view path) {
  std::string p = ToLinuxPath(path);
  if (p.empty()) return false;
  // The mapped path already names the existing levels as they are on disk; make each level in
  // turn from the root down.
  for (size_t pos = 1; pos <= p.size(); ++pos) {
    // Stops at each '/' and at the end: "/a/b" yields "/a" at 2 and "/a/b" at 4. Starting at 1
    // steps over the root slash.
    if (pos != p.size() && p[pos] != '/') continue;
    std::string prefix = p.substr(0, pos);
    if (prefix.empty() || prefix == "/") continue;
    struct stat st;
    if (::stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    // EEXIST is accepted because another process may create the level after the stat above.
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool MatchWildcard(std::string_view pattern, std::string_view name) {
  std::string pat = GbkLowerAscii(pattern);
  std::string str = GbkLowerAscii(name);
  if (pat == "*" || pat == "*.*") return true;
  // A pattern ending in ".*" also matches names without any dot, as "name.*" matches "name".
  auto charLen = [](const std::string& s, size_t i) {
    // A two-byte character counts as one, so '?' takes it whole and no comparison starts in its
    // middle. A lead byte at the very end counts as a single byte.
    return IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2u : 1u;
  };
  auto match = [&](const std::string& p) {
    size_t pi = 0, si = 0, starP = std::string::npos, starS = 0;
    while (si < str.size()) {
      if (pi < p.size() && p[pi] == '*') {
        // Notes where the pattern goes on after the star and where its run starts in the name. The
        // star first stands for nothing; only the latest one needs to be remembered.
        starP = ++pi;
        starS = si;
        continue;
      }
      if (pi < p.size()) {
        size_t pl = charLen(p, pi), sl = charLen(str, si);
        if (p[pi] == '?' && pl == 1) {
          pi += 1;
          si += sl;
          continue;
        }
        if (pl == sl && p.compare(pi, pl, str, si, sl) == 0) {
          pi += pl;
          si += sl;
          continue;
        }
      }
      // On a mismatch the last star swallows one more character and matching resumes behind it.
      // For "*ab" and "aab", 'b' fails against the second 'a', the star takes the first 'a', and
      // "ab" then fits. Without a star there is nothing to retry.
      if (starP == std::string::npos) return false;
      pi = starP;
      starS += charLen(str, starS);
      si = starS;
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
  };
  if (match(pat)) return true;
  // The second try drops the ending: "readme.*" is matched as "readme". It applies only to names
  // without a dot.
  if (pat.size() >= 2 && pat.compare(pat.size() - 2, 2, ".*") == 0 &&
      str.find('.') == std::string::npos) {
    return match(pat.substr(0, pat.size() - 2));
  }
  return false;
}

bool ListDirectory(std::string_view folder, std::string_view pattern, std::vector<DirEntry>& out) {
  out.clear();
  std::string p = ToLinuxPath(folder);
  if (p.empty()) return false;
  DIR* d = ::opendir(p.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    std::string_view raw(e->d_name);
    if (raw == "." || raw == "..") continue;
    DirEntry entry;
    if (!Utf8ToGbk(raw, entry.name)) continue;
    // Matched in GBK form, so '?' counts characters as the program sees them.
    if (!MatchWildcard(pattern.empty() ? "*" : pattern, entry.name)) continue;
    struct stat st;
    std::string full = JoinLinux(p, raw);
    // Follows links. An entry that cannot be examined, such as a dangling link, is still listed,
    // with the default values of a file of size 0.
    if (::stat(full.c_str(), &st) == 0) {
      entry.isDirectory = S_ISDIR(st.st_mode);
      entry.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    }
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  // Orders by GBK bytes, so upper-case ASCII letters come before lower-case ones.
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

FileStatus ReadFileBytes(std::string_view path, std::string& out, size_t maxBytes) {
  return ReadInto(path, out, maxBytes);
}
FileStatus ReadFileBytes(std::string_view path, std::vector<uint8_t>& out, size_t maxBytes) {
  return ReadInto(path, out, maxBytes);
}

bool WriteFileBytes(std::string_view path, const void* data, size_t size) {
  std::string p = ToLinuxPath(path);
  if (p.empty() || p.back() == '/') return false;
  struct stat st;
  bool existed = ::stat(p.c_str(), &st) == 0;
  // Only a regular file may be replaced; the rename below would otherwise put a plain file in
  // place of a device or pipe.
  if (existed && !S_ISREG(st.st_mode)) return false;
  // A fresh name beside the target; created with 0666 so that the umask applies as it does to
  // any new file, and given the old file's mode when one is replaced.
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = p + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
    // O_EXCL makes the open fail rather than reuse a file someone else owns. Only that clash is
    // retried, with the next counter value and at most 16 times.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // Each step runs only if the one before succeeded. fsync comes before the rename so that the
  // target name does not point at data still unwritten.
  bool ok = (!existed || ::fchmod(fd, st.st_mode & 07777) == 0) && WriteAll(fd, data, size) &&
            ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even after a failure, and its own error
  // counts too.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), p.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// Writes straight into the file, without a temporary one, so bytes written before a failure stay.
// O_APPEND puts each write at the current end, even with several writers.
bool AppendFileBytes(std::string_view path, const void* data, size_t size) {
  std::string p = ToLinuxPath(path);
  if (p.empty()) return false;
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size);
  return ::close(fd) == 0 && ok;
}

}  // namespace plat
