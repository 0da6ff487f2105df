// Any text given to the ds_*_read parsers: reading must either replace the
// structure with something that writes and reads back to the same text, or
// leave the structure exactly as it was. Never a crash or a huge allocation.
//
// The first byte picks the kind (low three bits, modulo 6) and whether the
// rest is the text itself (bit 3) or bytes to be written as hexadecimal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamedata/stream.h"
#include "library/ds_grid.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_stack_queue.h"
#include "library/ds_text_form.h"

namespace {

using vorlan::DsReadResult;
using vorlan::RValue;

std::string Text(const auto& structure) {
  std::string out;
  if (!vorlan::WriteText(structure, out)) __builtin_trap();
  return out;
}

// Works the structure after a read, so that a form whose counts disagree
// with each other shows up as a bad access.
void Use(vorlan::CDS_Stack& s) {
  while (s.Count() > 0) s.Pop();
}
void Use(vorlan::CDS_Queue& q) {
  q.TailValue();
  while (q.Size() > 0) q.Dequeue();
  q.Enqueue(RValue(1.0));
}
void Use(vorlan::CDS_List& l) {
  if (l.Count() <= 256) l.Sort(true, 0.0);
  l.FindIndex(RValue(0.0), 1e-8);
}
void Use(vorlan::CDS_Map& m) {
  for (int32_t i = 0; i < m.Count() && i < 64; ++i) m.FindNext(m.Keys[i], 1e-8);
  // A hostile text may hold unsorted keys: searches must stay in bounds.
  for (int k = 0; k < 64 && m.Count() > 0; ++k) {
    int32_t before = m.Count();
    m.Delete(m.FindFirst(), 0.0);
    if (m.Count() == before) break;
  }
}
void Use(vorlan::CDS_Priority& p) {
  for (int k = 0; k < 64 && p.Count() > 0; ++k) p.DeleteMin(1e-8);
}
void Use(vorlan::CDS_Grid& g) {
  g.RegionStats(0, 0, g.Width, g.Height);
  g.ApplyDisk(vorlan::GridOp::kAdd, g.Width / 2.0, g.Height / 2.0, 2.0, RValue(1.0));
  // Only small ones: a grid of no columns may claim millions of rows.
  if (g.Height > 0 && (int64_t{g.Width} + 1) * g.Height <= 4096) g.Resize(g.Width + 1, g.Height);
}

template <class T>
void Check(T sample, const std::string& text) {
  std::string before = Text(sample);
  DsReadResult result = vorlan::ReadText(text, sample);
  if (result != DsReadResult::kOk) {
    if (Text(sample) != before) __builtin_trap();
    return;
  }
  std::string written = Text(sample);
  T again;
  if (vorlan::ReadText(written, again) != DsReadResult::kOk) __builtin_trap();
  if (Text(again) != written) __builtin_trap();
  Use(again);
}

void Fill(auto& add) {
  add(RValue(2.5));
  add(RValue::String("text"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int kind = (data[0] & 7) % 6;
  std::string text;
  if (data[0] & 8) {
    text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    vorlan::CStream bytes(data + 1, size - 1);
    text = vorlan::StreamToHex(bytes);
  }
  switch (kind) {
    case 0: {
      vorlan::CDS_Stack s;
      auto add = [&](const RValue& v) { s.Push(v); };
      Fill(add);
      Check(s, text);
      break;
    }
    case 1: {
      vorlan::CDS_Queue q;
      auto add = [&](const RValue& v) { q.Enqueue(v); };
      Fill(add);
      q.Dequeue();
      Check(q, text);
      break;
    }
    case 2: {
      vorlan::CDS_List l;
      auto add = [&](const RValue& v) { l.Add(v); };
      Fill(add);
      Check(l, text);
      break;
    }
    case 3: {
      vorlan::CDS_Map m;
      auto add = [&](const RValue& v) { m.Add(v, v, 1e-8); };
      Fill(add);
      Check(m, text);
      break;
    }
    case 4: {
      vorlan::CDS_Priority p;
      auto add = [&](const RValue& v) { p.Add(v, RValue(1.0)); };
      Fill(add);
      Check(p, text);
      break;
    }
    default: {
      vorlan::CDS_Grid g;
      g.Resize(2, 1);
      g.Apply(vorlan::GridOp::kSet, 1, 0, RValue::String("cell"));
      Check(g, text);
      break;
    }
  }
  return 0;
}
