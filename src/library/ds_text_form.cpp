/*
 * Converts the data structures to hexadecimal text and back. For writing, WriteText has the
 * matching WriteForm overload put a version word, the counts and the values into a stream, then
 * turns the bytes into hex. For reading, ReadText passes the expected version to Read, which
 * decodes the hex, checks the version and lets the ParseBody overload for that type fill a fresh
 * structure. Each WriteForm and its ParseBody must keep the same field order, since nothing in the
 * stream names the fields.
 */
#include "library/ds_text_form.h"

#include <utility>
#include <vector>

#include "code/value.h"
#include "gamedata/stream.h"
#include "library/ds_grid.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_stack_queue.h"
#include "library/ds_value.h"

namespace vorlan {

namespace {

void WriteValues(CStream& stream, const std::vector<RValue>& values) {
  for (const RValue& v : values) WriteValue(stream, v);
}

// Reads a count and checks that the rest of the stream can hold that many
// groups of valuesPerItem values before anything is allocated.
bool ReadCount(CStream& stream, int64_t valuesPerItem, int32_t& count) {
  count = stream.ReadInteger();
  if (count < 0) return false;
  // valuesPerItem is 64-bit, so the product cannot overflow even for the largest count. Three map
  // entries need 3 * 2 * 16 = 96 bytes at least.
  return count * valuesPerItem * kMinStoredValueSize <= static_cast<int64_t>(stream.Remaining());
}

// Expects a count already checked against the stream, since it reserves that much at once. On
// failure out holds only the values read so far; Read then discards the whole structure.
bool ReadValues(CStream& stream, int32_t count, std::vector<RValue>& out) {
  out.clear();
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    RValue v;
    if (!ReadValue(stream, v)) return false;
    out.push_back(std::move(v));
  }
  return true;
}

bool ParseBody(CStream& s, CDS_Stack& out) {
  int32_t count;
  return ReadCount(s, 1, count) && ReadValues(s, count, out.Items);
}

bool ParseBody(CStream& s, CDS_Queue& out) {
  // Tail comes before Head in the stream, the order in which WriteForm stores them.
  out.Tail = s.ReadInteger();
  out.Head = s.ReadInteger();
  int32_t slots;
  if (!ReadCount(s, 1, slots)) return false;
  // A head past the tail or a tail past the storage would reach outside
  // the slots on the next dequeue.
  if (out.Head < 0 || out.Head > out.Tail || out.Tail > slots) return false;
  // Reads every storage slot, not just the queued ones. A queue that has had one value added has
  // Tail 1, Head 0 and 16 slots, so 16 values follow.
  return ReadValues(s, slots, out.Items);
}

bool ParseBody(CStream& s, CDS_List& out) {
  int32_t count;
  return ReadCount(s, 1, count) && ReadValues(s, count, out.Items);
}

bool ParseBody(CStream& s, CDS_Map& out) {
  int32_t count;
  // Two values per entry: all the keys come first, then all the values in the same order.
  return ReadCount(s, 2, count) && ReadValues(s, count, out.Keys) &&
         ReadValues(s, count, out.Values);
}

bool ParseBody(CStream& s, CDS_Priority& out) {
  int32_t count;
  // Priorities are stored ahead of the values, the reverse of the member order in CDS_Priority.
  return ReadCount(s, 2, count) && ReadValues(s, count, out.Priorities) &&
         ReadValues(s, count, out.Values);
}

bool ParseBody(CStream& s, CDS_Grid& out) {
  int32_t width = s.ReadInteger();
  int32_t height = s.ReadInteger();
  if (width < 0 || height < 0) return false;
  // Widened before multiplying, so two large int32 sizes cannot overflow ahead of the limit check.
  int64_t cells = int64_t{width} * height;
  if (cells > kMaxGridCells) return false;
  if (cells * kMinStoredValueSize > static_cast<int64_t>(s.Remaining())) return false;
  out.Width = width;
  out.Height = height;
  return ReadValues(s, static_cast<int32_t>(cells), out.Cells);
}

template <class T>
DsReadResult Read(const std::string& text, int32_t version, T& target) {
  CStream stream;
  if (!HexToStream(stream, text)) return DsReadResult::kMalformed;
  try {
    // The version word takes four bytes; anything shorter cannot be a form.
    if (stream.Remaining() < 4) return DsReadResult::kMalformed;
    if (stream.ReadInteger() != version) return DsReadResult::kWrongVersion;
    // Parsing goes into a local, so a failure or an exception halfway leaves target as it was.
    T parsed;
    if (!ParseBody(stream, parsed)) return DsReadResult::kMalformed;
    target = std::move(parsed);
    return DsReadResult::kOk;
  } catch (const StreamReadError&) {
    return DsReadResult::kMalformed;
  }
}

}  // namespace

void WriteForm(CStream& stream, const CDS_Stack& stack) {
  stream.WriteInteger(kStackFormVersion);
  stream.WriteInteger(stack.Count());
  WriteValues(stream, stack.Items);
}

void WriteForm(CStream& stream, const CDS_Queue& queue) {
  stream.WriteInteger(kQueueFormVersion);
  stream.WriteInteger(queue.Tail);
  stream.WriteInteger(queue.Head);
  // The storage length, not Size(): dequeued and spare slots are written too.
  stream.WriteInteger(static_cast<int32_t>(queue.Items.size()));
  WriteValues(stream, queue.Items);
}

void WriteForm(CStream& stream, const CDS_List& list) {
  stream.WriteInteger(kListFormVersion);
  stream.WriteInteger(list.Count());
  WriteValues(stream, list.Items);
}

void WriteForm(CStream& stream, const CDS_Map& map) {
  stream.WriteInteger(kMapFormVersion);
  stream.WriteInteger(map.Count());
  WriteValues(stream, map.Keys);
  WriteValues(stream, map.Values);
}

void WriteForm(CStream& stream, const CDS_Priority& priority) {
  stream.WriteInteger(kPriorityFormVersion);
  stream.WriteInteger(priority.Count());
  WriteValues(stream, priority.Priorities);
  WriteValues(stream, priority.Values);
}

void WriteForm(CStream& stream, const CDS_Grid& grid) {
  stream.WriteInteger(kGridFormVersion);
  stream.WriteInteger(grid.Width);
  stream.WriteInteger(grid.Height);
  WriteValues(stream, grid.Cells);
}

template <class T>
bool WriteText(const T& structure, std::string& out) {
  out.clear();
  CStream stream;
  WriteForm(stream, structure);
  // Each byte becomes two hex digits, so the stream may hold at most half the string limit.
  if (stream.Size() > kMaxStringLength / 2) return false;
  out = StreamToHex(stream);
  return true;
}

// The template body is visible only here, so each structure type that callers pass to WriteText
// needs its own instantiation.
template bool WriteText(const CDS_Stack&, std::string&);
template bool WriteText(const CDS_Queue&, std::string&);
template bool WriteText(const CDS_List&, std::string&);
template bool WriteText(const CDS_Map&, std::string&);
template bool WriteText(const CDS_Priority&, std::string&);
template bool WriteText(const CDS_Grid&, std::string&);

// The overload picks the version word, so text of another kind yields kWrongVersion before its
// body is parsed.
DsReadResult ReadText(const std::string& text, CDS_Stack& target) {
  return Read(text, kStackFormVersion, target);
}
DsReadResult ReadText(const std::string& text, CDS_Queue& target) {
  return Read(text, kQueueFormVersion, target);
}
DsReadResult ReadText(const std::string& text, CDS_List& target) {
  return Read(text, kListFormVersion, target);
}
DsReadResult ReadText(const std::string& text, CDS_Map& target) {
  return Read(text, kMapFormVersion, target);
}
DsReadResult ReadText(const std::string& text, CDS_Priority& target) {
  return Read(text, kPriorityFormVersion, target);
}
DsReadResult ReadText(const std::string& text, CDS_Grid& target) {
  return Read(text, kGridFormVersion, target);
}

}  // namespace vorlan
