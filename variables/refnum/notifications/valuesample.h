// One reading of a subscribed item, and the delivery of what a value change brings: one
// sample, or in drain mode every queued sample until the item has nothing new.
#pragma once

#include <cstdint>

#include "orbel.h"
#include "time/absolutetime.h"
#include "vardata/vardata.h"

namespace kv::dkhbq::refnum {

using kv::hbq::AbsTime;
using kv::hbq::VarData;

// Which parts a read wrote.
using kv::orbel::kReadExtra;
using kv::orbel::kReadStatus;
using kv::orbel::kReadTime;
using kv::orbel::kReadValue;

struct ValueSample {
  std::uint32_t flags = 0;
  VarData value;  // empty until read
  std::uint32_t status[2] = {0, 0};
  std::int32_t extra = 0;
  AbsTime time = AbsTime::Minimum;  // no time

  // Equal in every part but the flags.
  bool SameAs(const ValueSample& other) const;
  // Takes the parts that read's flags name.
  void TakeReadParts(const ValueSample& read);
};

// read(sample) fills what the item has and sets the flags of what it wrote (none when the item
// is gone); post(sample) posts and answers whether the host refused. A read that finds nothing
// posts nothing. In drain mode the item is read again while it brings samples that differ from
// the last one posted, each posted with the parts it brought; the loop ends at a read that
// finds nothing, at a repeat of the posted sample, and at a refused post.
template <class Read, class Post>
void DeliverSamples(bool drain, Read&& read, Post&& post) {
  ValueSample posted;
  read(posted);
  if (posted.flags == 0) return;
  if (post(posted) || !drain) return;
  ValueSample next;
  read(next);
  while (next.flags != 0 && !next.SameAs(posted)) {
    posted.TakeReadParts(next);
    if (post(posted)) return;
    next.flags = 0;
    read(next);
  }
}

}  // namespace kv::dkhbq::refnum
