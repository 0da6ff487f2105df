// Time lines in the project: {"moments": [{"step": 10, "actions": [...]}]}.
#include "build/project_actions.h"
#include "build/project_resource_kinds.h"

namespace vorlan::builder {

// Without a moments key the time line stays as it came. Faults go through the reader, so they name
// this resource's file.
void ReadTimeLineFile(ResourceFileReader& reader, const Json& file, CTimeLine& t) {
  ExpectObject(file, "");
  ExpectKnownKeys(file, {"moments"}, "");
  const Json* moments = Member(file, "moments");
  if (!moments) return;
  const Json& list = ExpectArray(*moments, "moments");
  // Moments may be written in any order; the time line keeps them sorted.
  for (size_t i = 0; i < list.size(); ++i) {
    std::string at = ElementPath("moments", i);
    ExpectObject(list[i], at);
    ExpectKnownKeys(list[i], {"step", "actions"}, at);
    int32_t step = AsInt32(Required(list[i], "step", at), FieldPath(at, "step"));
    // Checked before AddMoment so that two entries cannot share a step: steps 10, 5, 10 fail at
    // the third.
    if (t.FindMoment(step) >= 0)
      reader.Fail(FieldPath(at, "step"), "another moment has step " + std::to_string(step) + " already");
    // The index is the place in sorted order, not i. Adding 5 after 10 puts it at 0 and moves 10
    // to 1, so the index is used at once and not kept.
    int32_t index = t.AddMoment(step);
    if (const Json* actions = Member(list[i], "actions"))
      ReadActionList(reader, *actions, FieldPath(at, "actions"), *t.Moments[static_cast<size_t>(index)]);
  }
}

// Times and Moments run in parallel, one entry each per moment. The allocator is shared by the
// moments because their code files go into one folder.
Json WriteTimeLineFile(ResourceFileWriter& writer, const CTimeLine& t, const std::string& folder) {
  FileNameAllocator names;
  Json moments = Json::array();
  for (int32_t i = 0; i < t.MomentCount(); ++i) {
    int32_t step = t.Times[static_cast<size_t>(i)];
    Json moment{{"step", step}};
    moment["actions"] = WriteActionList(writer, *t.Moments[static_cast<size_t>(i)], folder,
                                        "step_" + std::to_string(step), names);
    moments.push_back(moment);
  }
  return Json{{"moments", moments}};
}

}  // namespace vorlan::builder
