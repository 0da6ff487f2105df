/*
 * Fills a folder with a game, the shared libraries its player needs, a desktop entry and an icon.
 * WriteBundle drives the steps: it gets the libraries by running ldd on the player and parsing the
 * text, copies those that are not left to the system, and writes the rest under one name made from
 * the project folder. The listing runs before the folder is created, so a missing library leaves
 * nothing behind, while a later failure leaves the files written so far.
 */
#include "build/bundle.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/codepage.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

namespace {

// Runs `ldd PROGRAM` without a shell and returns its standard output.
bool RunLdd(const fs::path& program, std::string& output, std::string& error) {
  int fds[2];
  if (::pipe(fds) != 0) {
    error = "cannot run ldd";
    return false;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    error = "cannot run ldd";
    return false;
  }
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string path = program.string();
    ::execlp("ldd", "ldd", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent's write end must be closed by now, or read would never see the end of the output.
  // The pipe is drained before waitpid, because ldd would block on a full pipe and never exit.
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A failed exec also ends here, through the child's exit status 127.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "ldd " + program.string() + " failed; the libraries the game needs cannot be listed";
    return false;
  }
  return true;
}

// Makes one plain file name: "Space Game!" becomes "Space_Game_", and ".." loses its dots and
// becomes "game". No space or quote survives, which DesktopEntry depends on when it puts the name
// unquoted into a shell command.
std::string SafeName(const std::string& text) {
  std::string name;
  for (unsigned char c : text)
    name.push_back(std::isalnum(c) || c == '_' || c == '-' || c == '.' ? static_cast<char>(c) : '_');
  while (!name.empty() && name.front() == '.') name.erase(name.begin());
  return name.empty() ? "game" : name;
}

// The first room in play order that exists and has a caption names the game; the text is converted
// because desktop entries are UTF-8.
std::string Caption(const GameData& game, const std::string& fallback) {
  for (int32_t i : game.RoomOrder)
    if (const CRoom* room = game.Rooms.Get(i); room && !room->Caption.empty()) return Cp1252ToUtf8(room->Caption);
  return fallback;
}

// Desktop entries take no relative paths: the command finds the game
// beside the entry (%k) wherever the folder was copied to.
std::string DesktopEntry(const std::string& name, const std::string& caption) {
  // A line break inside the caption would end the Name key and start a new line of the entry, so
  // it becomes a space.
  std::string shown;
  for (char c : caption) shown.push_back(c == '\n' || c == '\r' ? ' ' : c);
  // The word sh after the script fills $0, so the path from %k arrives as $1.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + shown + "\n"
         "Exec=sh -c 'cd \"$(dirname \"$1\")\" && exec ./" + name + "' sh %k\n"
         "Icon=" + name + "\n"
         "Terminal=false\n"
         "Categories=Game;\n";
}

// The icon when the game brings none: a ring in the player's colours.
TBitmap32 DefaultIcon() {
  const int32_t size = 64;
  TBitmap32 icon(size, size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      // 31.5 is the centre of pixels 0 to 63, and squared distances avoid a root. Pixel (31, 5)
      // has d2 = 702.5, between 484 and 900, and lies in the ring; (31, 31) has 0.5 and gets the
      // dark middle; the corner has 1984.5 and is left untouched.
      double dx = x - 31.5, dy = y - 31.5, d2 = dx * dx + dy * dy;
      if (d2 <= 30.0 * 30.0) icon.At(x, y) = d2 >= 22.0 * 22.0 ? 0xFF3C8CF0u : 0xFF102040u;
    }
  return icon;
}

bool CopyBytes(const fs::path& from, const fs::path& to, mode_t mode, std::string& error) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  // Inserting a buffer that yields no characters sets the fail bit, so an empty or unopened source
  // is reported as a failed copy.
  out << in.rdbuf();
  out.close();
  if (!in || !out || ::chmod(to.c_str(), mode) != 0) {
    error = to.string() + ": cannot copy " + from.string();
    return false;
  }
  return true;
}

}  // namespace

bool IsSystemLibrary(const std::string& soname) {
  // These are prefixes, and where one ends matters: "libc.so" matches libc.so.6 but not
  // libcurl.so.4, while "libdrm" also covers libdrm_amdgpu.so.1.
  static const char* const kPrefixes[] = {"linux-vdso.",  "linux-gate.", "ld-linux",  "libc.so",    "libm.so",
                                          "libmvec.so",   "libdl.so",    "librt.so",  "libpthread.so",
                                          "libresolv.so", "libutil.so",  "libGL.so",  "libGLX",     "libGLdispatch",
                                          "libEGL",       "libOpenGL",   "libGLES",   "libgbm.so",  "libdrm",
                                          "libvulkan",    "libnvidia",   "libglapi"};
  std::string base = fs::path(soname).filename().string();
  for (const char* prefix : kPrefixes)
    if (base.rfind(prefix, 0) == 0) return true;
  return false;
}

bool ListSharedLibraries(const fs::path& program, std::vector<std::pair<std::string, std::string>>& libraries,
                         std::string& error) {
  std::string output;
  if (!RunLdd(program, output, error)) return false;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // A line such as "libfoo.so.1 => /usr/lib/libfoo.so.1 (0x7f00)" is split at the arrow into the
    // soname and the path; the load address is cut off at " (".
    size_t arrow = line.find(" => ");
    if (arrow == std::string::npos) continue;  // the loader and the kernel's vdso
    size_t begin = line.find_first_not_of(" \t");
    std::string soname = line.substr(begin, arrow - begin);
    std::string rest = line.substr(arrow + 4);
    if (rest.rfind("not found", 0) == 0) {
      error = program.string() + " needs " + soname + ", which is not installed";
      return false;
    }
    size_t paren = rest.find(" (");
    libraries.emplace_back(soname, rest.substr(0, paren));
  }
  return true;
}

bool WriteBundle(const fs::path& dir, const fs::path& project_folder, const fs::path& player_path,
                 const GameData& game, const std::vector<uint8_t>& game_bytes, std::string& error) {
  // A missing folder and an empty one are both accepted; a plain file of that name is refused.
  std::error_code ec;
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
    error = dir.string() + ": already exists and is not empty";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> libraries;
  if (!ListSharedLibraries(player_path, libraries, error)) return false;
  fs::create_directories(dir / "lib", ec);
  if (ec) {
    error = dir.string() + ": cannot create the folder";
    return false;
  }
  // The copy is named by soname, not by the file it resolved to, because the loader searches the
  // lib folder for the soname.
  for (const auto& [soname, path] : libraries)
    if (!IsSystemLibrary(soname) && !CopyBytes(path, dir / "lib" / soname, 0644, error)) return false;

  // A path such as "/x/demo/" or "/x/demo/." normalizes to one with an empty last part. The parent
  // of the absolute path then supplies "demo".
  std::string folder_name = fs::absolute(project_folder, ec).lexically_normal().filename().string();
  if (folder_name.empty()) folder_name = fs::absolute(project_folder, ec).parent_path().filename().string();
  const std::string name = SafeName(folder_name);
  {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(game_bytes.data()), static_cast<std::streamsize>(game_bytes.size()));
    out.close();
    if (!out || ::chmod((dir / name).c_str(), 0755) != 0) {
      error = (dir / name).string() + ": cannot write the file";
      return false;
    }
  }
  std::ofstream desktop(dir / (name + ".desktop"), std::ios::binary | std::ios::trunc);
  desktop << DesktopEntry(name, Caption(game, name));
  desktop.close();
  if (!desktop || !SavePng((dir / (name + ".png")).string(), DefaultIcon())) {
    error = dir.string() + ": cannot write the desktop entry and icon";
    return false;
  }
  return true;
}

}  // namespace vorlan::builder
