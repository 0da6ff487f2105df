#pragma once
// The file of one time line, object or room, read and written. Used by
// project_resources.cpp, which lists them in the manifest.
#include <string>
#include <utility>
#include <vector>

#include "build/resource_files.h"

namespace vorlan::builder {

void ReadTimeLineFile(ResourceFileReader& reader, const Json& file, CTimeLine& time_line);
// `folder` (relative to the project) receives the code files.
Json WriteTimeLineFile(ResourceFileWriter& writer, const CTimeLine& time_line, const std::string& folder);

void ReadObjectFile(ResourceFileReader& reader, const Json& file, CObject& object);
Json WriteObjectFile(ResourceFileWriter& writer, const CObject& object, const std::string& folder);

// Instances and tiles that the file gives without an id, by position in
// the room's lists; they are numbered once every room is read.
struct MissingIds {
  std::vector<size_t> Instances;
  std::vector<size_t> Tiles;
};
void ReadRoomFile(ResourceFileReader& reader, const Json& file, CRoom& room, MissingIds& missing);
Json WriteRoomFile(ResourceFileWriter& writer, const CRoom& room, const std::string& folder);

}  // namespace vorlan::builder
