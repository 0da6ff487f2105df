#pragma once
// Stacks and queues of values.
#include <cstdint>
#include <vector>

#include "code/value.h"

namespace vorlan {

class CDS_Stack {
 public:
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  void Clear() { Items.clear(); }
  void Push(const RValue& value) { Items.push_back(value); }
  // The top value, real 0 when empty.
  RValue Pop();
  RValue Top() const;

  // Bottom first; the top is the last.
  std::vector<RValue> Items;
};

// Items[Head] to Items[Tail - 1] are queued. Items.size() is the storage
// length, which the text form records: it grows 16 slots at a time, slots
// that were dequeued keep their old values, and only Clear frees it.
class CDS_Queue {
 public:
  int32_t Size() const { return Tail - Head; }
  void Clear();
  void Enqueue(const RValue& value);
  // Items[Head], real 0 when empty; moves the values to the front once more
  // than half of the used slots lie behind the head.
  RValue Dequeue();
  RValue HeadValue() const;
  RValue TailValue() const;

  int32_t Tail = 0;
  int32_t Head = 0;
  std::vector<RValue> Items;
};

}  // namespace vorlan
