/*
 * Implements a stack on the end of a vector and a queue as a window between two indexes, so
 * dequeuing normally just advances Head.
 */
#include "library/ds_stack_queue.h"

#include "library/ds_value.h"

namespace vorlan {

RValue CDS_Stack::Pop() {
  if (Items.empty()) return RValue();
  RValue top = std::move(Items.back());
  Items.pop_back();
  return top;
}

RValue CDS_Stack::Top() const { return Items.empty() ? RValue() : Items.back(); }

void CDS_Queue::Clear() {
  Items.clear();
  Items.shrink_to_fit();
  Head = 0;
  Tail = 0;
}

void CDS_Queue::Enqueue(const RValue& value) {
  if (static_cast<size_t>(Tail) >= Items.size()) Items.resize(Items.size() + kStorageStep);
  Items[Tail] = value;
  ++Tail;
}

RValue CDS_Queue::Dequeue() {
  if (Tail <= Head) return RValue();
  RValue value = Items[Head];
  ++Head;
  // With Tail 20, the dequeue that brings Head to 17 moves slots 17 to 19 down to 0 to 2, leaving
  // Tail 3 and Head 0.
  if (Head >= 17 && Head > Tail / 2) {
    int32_t size = Tail - Head;
    for (int32_t i = 0; i < size; ++i) Items[i] = Items[Head + i];
    Tail = size;
    Head = 0;
  }
  return value;
}

RValue CDS_Queue::HeadValue() const { return Tail <= Head ? RValue() : Items[Head]; }

RValue CDS_Queue::TailValue() const { return Tail <= Head ? RValue() : Items[Tail - 1]; }

}  // namespace vorlan
