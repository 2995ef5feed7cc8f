// In-place sort and binary search over arrays of fixed-size elements.
#pragma once

#include "base/dktypes.h"

// Orders two elements: negative, 0 or positive.
using CompareProc = int32 (*)(const void* a, const void* b);
// Orders a search key against an element, with the caller's context.
using CompareCtxProc = int32 (*)(const void* key, const void* element, void* context);

// Sorts `count` elements of `size` bytes in place, ascending (not stable): an iterative
// quicksort with median-of-three pivots that keeps the larger part of each split on an
// explicit stack, so its depth stays near log2(count).
void SortArray(void* base, int32 count, int32 size, CompareProc compare);

extern "C" {
// Searches a sorted array with compare(key, element). Gives the index of an element that
// compares equal, else the complement of the insertion point (always negative; -1 for an
// empty array), so callers insert at ~result.
int32 BinSearch(const void* base, int32 count, int32 size, const void* key, CompareProc compare);
}

// BinSearch with a context handed to each comparison.
int32 BinSearchCtx(const void* base, int32 count, int32 size, const void* key,
                   CompareCtxProc compare, void* context);
