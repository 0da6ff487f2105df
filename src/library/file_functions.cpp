/*
 * Implements the functions that open, read, write and close binary and text files, and holds the
 * table that pairs file function names with implementations and argument counts. Open files live
 * in the CLibraryState reached through the instance's runner: numbered slots for binary files, a
 * separate set for text files, and one single text file used without an id. Opening fills a slot
 * and returns its number, later calls turn that id back into the file object, and closing frees
 * the slot for reuse. The id functions and the single-file functions find their file differently,
 * then share the same read and write helpers.
 */
#include "library/file_functions.h"

#include "base/numbers.h"
#include "library/file_builtins.h"
#include "library/file_names.h"
#include "library/library_state.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace file_builtins {

// The state belongs to the runner, so instances with the same runner share the open files and
// their ids.
CLibraryState& Lib(CInstance& self) { return self.runner().Library(); }

// Callers that have more to do return by themselves right after this call; they do not count on it
// to stop them.
void Error(CInstance& self, const std::string& message) { self.runner().ShowRuntimeError(message, false); }

}  // namespace file_builtins

namespace {

using file_builtins::Error;
using file_builtins::Lib;

// Must match the signature in file_builtins.h, because the functions defined here and those
// declared there go into the same table.
#define BUILTIN(name) \
  void name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

constexpr const char* kMaximumExceeded = "Cannot open another file (maximum exceeded).";

// The slot of a file id, or 0 when the id is outside 1..32.
int32_t SlotOf(const RValue& id) {
  // Ids arrive as reals and are rounded before the range test. LowestFreeSlot never hands out slot
  // 0, so 0 can stand for no slot.
  int32_t n = RoundToInt(id.Real());
  return n >= 1 && n <= kFileSlotCount ? n : 0;
}

template <class T>
int32_t LowestFreeSlot(const std::array<std::unique_ptr<T>, kFileSlotCount + 1>& slots) {
  // Starts at 1 and reuses gaps: with 1, 2 and 3 open, closing 2 makes the next open return 2. The
  // arrays have kFileSlotCount + 1 elements so that the id is the index.
  for (int32_t i = 1; i <= kFileSlotCount; ++i)
    if (!slots[i]) return i;
  return 0;
}

// ---------------------------------------------------------------- binary

CBinaryFile* OpenBinary(CInstance& self, const RValue& id) {
  // An id out of range and an empty slot both give null, so callers need a single check.
  int32_t slot = SlotOf(id);
  return slot ? Lib(self).BinaryFiles[slot].get() : nullptr;
}

BUILTIN(file_bin_open) {
  // Set first, so every early return below reports failure as -1.
  result = -1.0;
  CLibraryState& lib = Lib(self);
  // The slot is looked for before the file is touched, so a full table cannot cause a file to be
  // created or opened for nothing.
  int32_t slot = LowestFreeSlot(lib.BinaryFiles);
  if (slot == 0) {
    Error(self, kMaximumExceeded);
    return;
  }
  std::string name = args[0].StdString();
  int32_t mode = RoundToInt(args[1].Real());
  bool path = LeavesCurrentFolder(name);
  // Only modes other than 0 are refused here. Mode 0 goes on, with may_create limiting what it can
  // do outside the folder.
  if (lib.SecureMode && mode != 0 && path) {
    Error(self, "In secure mode you cannot write file " + name);
    return;
  }
  // Opening for reading creates a missing file; in secure mode that must
  // not put a file outside the working folder either.
  bool may_create = !(lib.SecureMode && path);
  std::unique_ptr<CBinaryFile> file = CBinaryFile::Open(HostPath(name), mode, may_create);
  if (!file) {
    Error(self, "Error opening binary file.");
    return;
  }
  // Stored only after a successful open, so a failed one leaves the slot free.
  lib.BinaryFiles[slot] = std::move(file);
  result = slot;
}

BUILTIN(file_bin_rewrite) {
  // The file keeps its slot and id through a rewrite, whether or not the rewrite succeeds.
  CBinaryFile* file = OpenBinary(self, args[0]);
  if (!file) {
    Error(self, "Trying to rewrite unopened file.");
    return;
  }
  if (!file->Rewrite()) Error(self, "Error rewriting file.");
}

BUILTIN(file_bin_close) {
  int32_t slot = SlotOf(args[0]);
  // Binding the reference before the check is valid for a bad id too, since SlotOf gives 0 and the
  // array has an element 0.
  std::unique_ptr<CBinaryFile>& file = Lib(self).BinaryFiles[slot];
  if (slot == 0 || !file) {
    Error(self, "Trying to close unopened file.");
    return;
  }
  // The outcome is kept while the slot is emptied, so a failed close is reported but still frees
  // the id.
  bool ok = file->Close();
  file.reset();
  if (!ok) Error(self, "Error closing file.");
}

BUILTIN(file_bin_position) {
  CBinaryFile* file = OpenBinary(self, args[0]);
  if (!file) {
    Error(self, "File is not opened.");
    return;
  }
  int64_t pos = 0;
  if (!file->Position(pos)) {
    Error(self, "Error retrieving file size.");
    return;
  }
  // Scripts get positions as doubles, which hold whole numbers exactly up to 2 to the power 53.
  result = static_cast<double>(pos);
}

BUILTIN(file_bin_size) {
  CBinaryFile* file = OpenBinary(self, args[0]);
  if (!file) {
    Error(self, "File is not opened.");
    return;
  }
  int64_t size = 0;
  if (!file->Size(size)) {
    Error(self, "Error retrieving file size.");
    return;
  }
  result = static_cast<double>(size);
}

BUILTIN(file_bin_seek) {
  CBinaryFile* file = OpenBinary(self, args[0]);
  if (!file) {
    Error(self, "File is not opened.");
    return;
  }
  // Rounded to 64 bits, so positions beyond the int32 range can be reached.
  if (!file->Seek(RoundToInt64(args[1].Real()))) Error(self, "Error seeking.");
}

BUILTIN(file_bin_read_byte) {
  CBinaryFile* file = OpenBinary(self, args[0]);
  if (!file) {
    Error(self, "File is not opened.");
    return;
  }
  // Read into a local first; on failure result is left as the caller passed it, and on success it
  // is 0 to 255.
  uint8_t byte = 0;
  if (!file->ReadByte(byte)) {
    Error(self, "Error reading byte.");
    return;
  }
  result = byte;
}

BUILTIN(file_bin_write_byte) {
  CBinaryFile* file = OpenBinary(self, args[0]);
  if (!file) {
    Error(self, "File is not opened.");
    return;
  }
  // Keeps the low eight bits, so 256 writes 0, 300 writes 44 and -1 writes 255. The step through
  // uint64_t gives negative numbers a defined bit pattern for the mask.
  auto byte = static_cast<uint8_t>(static_cast<uint64_t>(RoundToInt64(args[1].Real())) & 0xFF);
  if (!file->WriteByte(byte)) Error(self, "Error writing byte.");
}

// ------------------------------------------------------------------ text

enum class OpenKind { Read, Write, Append };

// Opens a text file as the open functions do; null (after any message)
// when it was not opened. A missing file to read gives no message.
std::unique_ptr<CTextFile> OpenText(CInstance& self, const std::string& name, OpenKind kind) {
  CLibraryState& lib = Lib(self);
  if (kind == OpenKind::Read) {
    std::string host = HostPath(name);
    // Also catches names that exist but are not regular files, such as folders. The caller sees
    // null without a message, which the open functions by id turn into -1.
    if (!IsRegularFile(host)) return nullptr;
    std::unique_ptr<CTextFile> file = CTextFile::OpenRead(host);
    if (!file) Error(self, "Error opening file for reading.");
    return file;
  }
  bool append = kind == OpenKind::Append;
  // Reading has returned by now, so this test concerns writing and appending only. It comes before
  // OpenWrite so that a refused name is never opened.
  if (lib.SecureMode && LeavesCurrentFolder(name)) {
    Error(self, std::string(append ? "In secure mode you cannot append to file "
                                   : "In secure mode you cannot write file ") +
                    name);
    return nullptr;
  }
  std::unique_ptr<CTextFile> file = CTextFile::OpenWrite(HostPath(name), append);
  if (!file) Error(self, append ? "Error opening file for appending." : "Error opening file for writing.");
  return file;
}

// The common body of the three open functions by id. As with binary files, the result starts at -1
// and a free slot is secured before the file is opened.
void OpenTextSlot(CInstance& self, RValue& result, const RValue& name, OpenKind kind) {
  result = -1.0;
  CLibraryState& lib = Lib(self);
  int32_t slot = LowestFreeSlot(lib.TextFiles);
  if (slot == 0) {
    Error(self, kMaximumExceeded);
    return;
  }
  std::unique_ptr<CTextFile> file = OpenText(self, name.StdString(), kind);
  // No message here: OpenText has already given one where one is due.
  if (!file) return;
  lib.TextFiles[slot] = std::move(file);
  result = slot;
}

BUILTIN(file_text_open_read) { OpenTextSlot(self, result, args[0], OpenKind::Read); }
BUILTIN(file_text_open_write) { OpenTextSlot(self, result, args[0], OpenKind::Write); }
BUILTIN(file_text_open_append) { OpenTextSlot(self, result, args[0], OpenKind::Append); }

BUILTIN(file_text_close) {
  // Does its own range check instead of using SlotOf, because the two bad cases differ. An id out
  // of range gives a message, while an id in range with nothing open is ignored, so closing a text
  // file twice is silent. file_bin_close reports both.
  int32_t id = RoundToInt(args[0].Real());
  if (id < 1 || id > kFileSlotCount) {
    Error(self, "Trying to close unexisting text file.");
    return;
  }
  std::unique_ptr<CTextFile>& file = Lib(self).TextFiles[id];
  if (!file) return;
  bool ok = file->Close();
  // Emptied even when Close failed, so the id can be used again.
  file.reset();
  if (!ok) Error(self, "Error closing file.");
}

// The text file of a slot when it is open in the mode asked for; else the
// message that every id function gives.
CTextFile* TextSlot(CInstance& self, const RValue& id, CTextFile::Mode mode) {
  int32_t slot = SlotOf(id);
  CTextFile* file = slot ? Lib(self).TextFiles[slot].get() : nullptr;
  // The mode must match as well: a file opened for reading is refused by the write functions, and
  // the reverse.
  if (!file || file->GetMode() != mode) {
    Error(self, "File is not opened for reading.");
    return nullptr;
  }
  return file;
}

// The operations shared by the id functions and the single file.
void ReadString(CInstance& self, CTextFile& file, RValue& result) {
  // Read into a local, so a failed read leaves result untouched instead of returning partial text.
  std::string text;
  if (!file.ReadString(text)) {
    Error(self, "Error reading string.");
    return;
  }
  result = RValue::String(text);
}

void ReadReal(CInstance& self, CTextFile& file, RValue& result) {
  double value = 0.0;
  if (!file.ReadReal(value)) {
    Error(self, "Error reading real.");
    return;
  }
  result = value;
}

void ReadLine(CInstance& self, CTextFile& file) {
  if (!file.ReadLine()) Error(self, "Error reading line.");
}

// A write that does not reach the file is reported, so the game's code goes
// on knowing that its data is incomplete.
void WriteString(CInstance& self, CTextFile& file, std::string_view text) {
  // Flushing right away makes a failure show up at this call instead of at close. A failed write
  // skips the flush and gives one message.
  if (!file.Write(text) || !file.Flush()) Error(self, "Error writing string.");
}

void WriteReal(CInstance& self, CTextFile& file, double x) {
  // WriteRealText produces the number's text, which is then written and flushed like a string.
  if (!file.Write(WriteRealText(x)) || !file.Flush()) Error(self, "Error writing real.");
}

void WriteLine(CInstance& self, CTextFile& file) {
  if (!file.Write("\r\n")) Error(self, "Error writing line.");
}

BUILTIN(file_text_read_string) {
  // A null from TextSlot means the message has already been shown, so the functions in this group
  // simply do nothing more.
  if (CTextFile* f = TextSlot(self, args[0], CTextFile::Mode::Read)) ReadString(self, *f, result);
}
BUILTIN(file_text_read_real) {
  if (CTextFile* f = TextSlot(self, args[0], CTextFile::Mode::Read)) ReadReal(self, *f, result);
}
BUILTIN(file_text_readln) {
  if (CTextFile* f = TextSlot(self, args[0], CTextFile::Mode::Read)) ReadLine(self, *f);
}
BUILTIN(file_text_eof) {
  // When the file is missing or in the wrong mode, result is not set to 0 or 1 but stays as the
  // caller passed it.
  if (CTextFile* f = TextSlot(self, args[0], CTextFile::Mode::Read)) result = f->Eof() ? 1.0 : 0.0;
}
BUILTIN(file_text_eoln) {
  if (CTextFile* f = TextSlot(self, args[0], CTextFile::Mode::Read)) result = f->Eoln() ? 1.0 : 0.0;
}
BUILTIN(file_text_write_string) {
  // The file id takes args[0], so the data is in args[1]; the single-file version finds it in
  // args[0].
  if (CTextFile* f = TextSlot(self, args[0], CTextFile::Mode::Write)) WriteString(self, *f, args[1].Str());
}
BUILTIN(file_text_write_real) {
  if (CTextFile* f = TextSlot(self, args[0], CTextFile::Mode::Write)) WriteReal(self, *f, args[1].Real());
}
BUILTIN(file_text_writeln) {
  if (CTextFile* f = TextSlot(self, args[0], CTextFile::Mode::Write)) WriteLine(self, *f);
}

// ------------------------------------------------------- the single file

void CloseSingle(CInstance& self, bool report) {
  std::unique_ptr<CTextFile>& file = Lib(self).SingleTextFile;
  // Closing when nothing is open is silent, in contrast to file_bin_close.
  if (!file) return;
  bool ok = file->Close();
  file.reset();
  if (!ok && report) Error(self, "Error closing file.");
}

void OpenSingle(CInstance& self, const RValue& name, OpenKind kind) {
  // The previous file is closed before the new one is opened, so its name can be opened again at
  // once. A failure of this close is not reported, since the script asked only for an open.
  CloseSingle(self, false);
  // If OpenText returns null the single file stays empty: the earlier file is already gone, and
  // the next read or write gives its not-opened message.
  Lib(self).SingleTextFile = OpenText(self, name.StdString(), kind);
}

// The counterpart of TextSlot for the single file. The caller supplies the message, because the
// wording differs between functions.
CTextFile* Single(CInstance& self, CTextFile::Mode mode, const char* message) {
  CTextFile* file = Lib(self).SingleTextFile.get();
  if (!file || file->GetMode() != mode) {
    Error(self, message);
    return nullptr;
  }
  return file;
}

constexpr const char* kSingleNotRead = "File not opened for reading.";
constexpr const char* kSingleNotWrite = "File not opened for writing.";
// Used by file_eof and file_eoln; the reading functions use kSingleNotRead, whose wording is
// slightly different.
constexpr const char* kNotOpenedForReading = "File is not opened for reading.";

BUILTIN(file_open_read) { OpenSingle(self, args[0], OpenKind::Read); }
BUILTIN(file_open_write) { OpenSingle(self, args[0], OpenKind::Write); }
BUILTIN(file_open_append) { OpenSingle(self, args[0], OpenKind::Append); }
// An explicit close reports failure, unlike the implied one in OpenSingle.
BUILTIN(file_close) { CloseSingle(self, true); }
BUILTIN(file_read_string) {
  if (CTextFile* f = Single(self, CTextFile::Mode::Read, kSingleNotRead)) ReadString(self, *f, result);
}
BUILTIN(file_read_real) {
  if (CTextFile* f = Single(self, CTextFile::Mode::Read, kSingleNotRead)) ReadReal(self, *f, result);
}
BUILTIN(file_readln) {
  if (CTextFile* f = Single(self, CTextFile::Mode::Read, kSingleNotRead)) ReadLine(self, *f);
}
BUILTIN(file_eof) {
  if (CTextFile* f = Single(self, CTextFile::Mode::Read, kNotOpenedForReading)) result = f->Eof() ? 1.0 : 0.0;
}
BUILTIN(file_eoln) {
  if (CTextFile* f = Single(self, CTextFile::Mode::Read, kNotOpenedForReading)) result = f->Eoln() ? 1.0 : 0.0;
}
BUILTIN(file_write_string) {
  if (CTextFile* f = Single(self, CTextFile::Mode::Write, kSingleNotWrite)) WriteString(self, *f, args[0].Str());
}
BUILTIN(file_write_real) {
  if (CTextFile* f = Single(self, CTextFile::Mode::Write, kSingleNotWrite)) WriteReal(self, *f, args[0].Real());
}
BUILTIN(file_writeln) {
  if (CTextFile* f = Single(self, CTextFile::Mode::Write, kSingleNotWrite)) WriteLine(self, *f);
}

#undef BUILTIN

}  // namespace

using namespace file_builtins;  // NOLINT: the table names every implementation

// Each entry gives the script name, the implementation and the argument count. The functions in
// this file index args without looking at argc, so a count here must cover the highest index its
// function uses: file_bin_seek reads args[1] and needs 2.
const FunctionTableEntry kFileFunctions[] = {
    {"file_bin_open", file_bin_open, 2},
    {"file_bin_rewrite", file_bin_rewrite, 1},
    {"file_bin_close", file_bin_close, 1},
    {"file_bin_position", file_bin_position, 1},
    {"file_bin_size", file_bin_size, 1},
    {"file_bin_seek", file_bin_seek, 2},
    {"file_bin_read_byte", file_bin_read_byte, 1},
    {"file_bin_write_byte", file_bin_write_byte, 2},
    {"file_text_open_read", file_text_open_read, 1},
    {"file_text_open_write", file_text_open_write, 1},
    {"file_text_open_append", file_text_open_append, 1},
    {"file_text_close", file_text_close, 1},
    {"file_text_read_string", file_text_read_string, 1},
    {"file_text_read_real", file_text_read_real, 1},
    {"file_text_readln", file_text_readln, 1},
    {"file_text_eof", file_text_eof, 1},
    {"file_text_eoln", file_text_eoln, 1},
    {"file_text_write_string", file_text_write_string, 2},
    {"file_text_write_real", file_text_write_real, 2},
    {"file_text_writeln", file_text_writeln, 1},
    {"file_open_read", file_open_read, 1},
    {"file_open_write", file_open_write, 1},
    {"file_open_append", file_open_append, 1},
    {"file_close", file_close, 0},
    {"file_read_string", file_read_string, 0},
    {"file_read_real", file_read_real, 0},
    {"file_readln", file_readln, 0},
    {"file_eof", file_eof, 0},
    {"file_eoln", file_eoln, 0},
    {"file_write_string", file_write_string, 1},
    {"file_write_real", file_write_real, 1},
    {"file_writeln", file_writeln, 0},
    {"file_exists", file_exists, 1},
    {"file_delete", file_delete, 1},
    {"file_rename", file_rename, 2},
    {"file_copy", file_copy, 2},
    {"directory_exists", directory_exists, 1},
    {"directory_create", directory_create, 1},
    {"file_find_first", file_find_first, 2},
    {"file_find_next", file_find_next, 0},
    {"file_find_close", file_find_close, 0},
    {"file_attributes", file_attributes, 2},
    {"filename_name", filename_name, 1},
    {"filename_path", filename_path, 1},
    {"filename_dir", filename_dir, 1},
    {"filename_drive", filename_drive, 1},
    {"filename_ext", filename_ext, 1},
    {"filename_change_ext", filename_change_ext, 2},
    {"export_include_file", export_include_file, 1},
    {"export_include_file_location", export_include_file_location, 2},
    {"discard_include_file", discard_include_file, 1},
    {"execute_program", execute_program, 3},
    {"execute_shell", execute_shell, 2},
    {"parameter_count", parameter_count, 0},
    {"parameter_string", parameter_string, 1},
    {"environment_get_variable", environment_get_variable, 1},
    {"registry_write_string", registry_write_string, 2},
    {"registry_write_real", registry_write_real, 2},
    {"registry_read_string", registry_read_string, 1},
    {"registry_read_real", registry_read_real, 1},
    {"registry_exists", registry_exists, 1},
    {"registry_write_string_ext", registry_write_string_ext, 3},
    {"registry_write_real_ext", registry_write_real_ext, 3},
    {"registry_read_string_ext", registry_read_string_ext, 2},
    {"registry_read_real_ext", registry_read_real_ext, 2},
    {"registry_exists_ext", registry_exists_ext, 2},
    {"registry_set_root", registry_set_root, 1},
    {"ini_open", ini_open, 1},
    {"ini_close", ini_close, 0},
    {"ini_read_string", ini_read_string, 3},
    {"ini_read_real", ini_read_real, 3},
    {"ini_write_string", ini_write_string, 3},
    {"ini_write_real", ini_write_real, 3},
    {"ini_key_exists", ini_key_exists, 2},
    {"ini_section_exists", ini_section_exists, 1},
    {"ini_key_delete", ini_key_delete, 2},
    {"ini_section_delete", ini_section_delete, 1},
    {"disk_free", disk_free, kVariableArgCount},
    {"disk_size", disk_size, kVariableArgCount},
};
// Derived from the array, so adding an entry needs no other change.
const size_t kFileFunctionCount = sizeof kFileFunctions / sizeof kFileFunctions[0];

// Gives out the static table itself, so the pointer stays valid for the whole run and the caller
// must not free it.
const FunctionTableEntry* FileFunctionTable(size_t& count) {
  count = kFileFunctionCount;
  return kFileFunctions;
}

}  // namespace vorlan
