#pragma once
// Game strings are bytes in the Windows-1252 code page. The platform speaks
// UTF-8; these convert at that edge and nowhere else.
#include <string>

namespace vorlan {

std::string Cp1252ToUtf8(const std::string& bytes);
// Characters with no Windows-1252 byte become '?'. Invalid UTF-8 bytes are
// taken as Latin-1.
std::string Utf8ToCp1252(const std::string& text);

}  // namespace vorlan
