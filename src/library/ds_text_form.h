#pragma once
// The text form of the data structures: their stored bytes as hexadecimal,
// which games keep in files and pass back to the read functions.
#include <cstdint>
#include <string>

namespace vorlan {

class CStream;
class CDS_Stack;
class CDS_Queue;
class CDS_List;
class CDS_Map;
class CDS_Priority;
class CDS_Grid;

// The version word that opens each kind's form.
inline constexpr int32_t kStackFormVersion = 101;
inline constexpr int32_t kQueueFormVersion = 201;
inline constexpr int32_t kListFormVersion = 301;
inline constexpr int32_t kMapFormVersion = 401;
inline constexpr int32_t kPriorityFormVersion = 501;
inline constexpr int32_t kGridFormVersion = 601;

// The stored bytes of a structure.
void WriteForm(CStream& stream, const CDS_Stack& stack);
void WriteForm(CStream& stream, const CDS_Queue& queue);
void WriteForm(CStream& stream, const CDS_List& list);
void WriteForm(CStream& stream, const CDS_Map& map);
void WriteForm(CStream& stream, const CDS_Priority& priority);
void WriteForm(CStream& stream, const CDS_Grid& grid);

// The text form; false (out empty) when it would exceed the longest string
// the language holds.
template <class T>
bool WriteText(const T& structure, std::string& out);

enum class DsReadResult {
  kOk,
  // A well-formed text of another kind (or version): silently ignored.
  kWrongVersion,
  // Not hexadecimal, too short, counts that the bytes cannot hold, a value
  // of an unknown kind.
  kMalformed,
};

// Parses the text into a new structure and replaces target with it only
// when the whole form is sound; otherwise target is untouched. Bytes after
// the form are ignored.
DsReadResult ReadText(const std::string& text, CDS_Stack& target);
DsReadResult ReadText(const std::string& text, CDS_Queue& target);
DsReadResult ReadText(const std::string& text, CDS_List& target);
DsReadResult ReadText(const std::string& text, CDS_Map& target);
DsReadResult ReadText(const std::string& text, CDS_Priority& target);
DsReadResult ReadText(const std::string& text, CDS_Grid& target);

}  // namespace vorlan
