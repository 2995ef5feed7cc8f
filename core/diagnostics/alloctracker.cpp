// AllocTracker: live blocks in an AVL tree by address, each with its allocation record.
// Bookkeeping comes from the plain C heap so that tracking never recurses into the allocators
// it watches. A node that cannot be allocated is taken from the one spare the tracker keeps; a
// tracker left without a spare deactivates itself instead of failing the caller.
#include "diagnostics/alloctracker.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "diagnostics/debugoutput.h"
#include "diagnostics/memoryprobe.h"
#include "diagnostics/stackchain.h"
#include "diagnostics/stackdecoder.h"
#include "threads/platformmutex.h"

namespace {

// One live block: its place in the tree and its allocation record, in one heap block. The
// frames of its allocation stack follow the node: only as many as were captured.
struct TreeNode {
  uintptr_t address;
  TreeNode* left;
  TreeNode* right;
  int height;
  uint32 allocNumber;
  size_t size;
  const char* file;
  int32 line;
  int32 frameCount;

  uintptr_t* Frames() { return reinterpret_cast<uintptr_t*>(this + 1); }
  const uintptr_t* Frames() const { return reinterpret_cast<const uintptr_t*>(this + 1); }
};
static_assert(sizeof(TreeNode) % alignof(uintptr_t) == 0, "the frames follow the node aligned");

// The allocation stack a record keeps: at most this many frames.
constexpr int32 kStackFrames = 35;
using AllocationStack = StackChainFS<kStackFrames>;

constexpr size_t NodeBytes(int32 frames) {
  return sizeof(TreeNode) + static_cast<size_t>(frames) * sizeof(uintptr_t);
}

// Room for the node of any record: the spare must serve whatever stack comes.
constexpr size_t kLargestNode = NodeBytes(kStackFrames);

// Deeper than any AVL tree that fits in memory (its height stays under 1.45 log2 n).
constexpr int kMaxDepth = 96;

enum DeactivateReason { kSamePointerTwice = 1, kInternalFreeError = 2, kInternalOutOfMemory = 3 };

void SendToDebugger(const char* text, void*) { WriteDebuggerText(text); }

void* MallocNode(size_t bytes) { return std::malloc(bytes); }

std::atomic<dk::diagnostics::testing::TrackerNodeAllocator> gNodeAllocator{&MallocNode};

void* AllocateNode(size_t bytes) { return gNodeAllocator.load(std::memory_order_relaxed)(bytes); }

int Height(const TreeNode* n) { return n ? n->height : 0; }

void Update(TreeNode* n) { n->height = 1 + std::max(Height(n->left), Height(n->right)); }

TreeNode* RotateRight(TreeNode* n) {
  TreeNode* l = n->left;
  n->left = l->right;
  l->right = n;
  Update(n);
  Update(l);
  return l;
}

TreeNode* RotateLeft(TreeNode* n) {
  TreeNode* r = n->right;
  n->right = r->left;
  r->left = n;
  Update(n);
  Update(r);
  return r;
}

TreeNode* Rebalance(TreeNode* n) {
  Update(n);
  const int balance = Height(n->left) - Height(n->right);
  if (balance > 1) {
    if (Height(n->left->left) < Height(n->left->right)) n->left = RotateLeft(n->left);
    return RotateRight(n);
  }
  if (balance < -1) {
    if (Height(n->right->right) < Height(n->right->left)) n->right = RotateRight(n->right);
    return RotateLeft(n);
  }
  return n;
}

// The links from the root down to where a change happened, innermost last.
struct TreePath {
  TreeNode** links[kMaxDepth];
  int depth = 0;

  void Push(TreeNode** link) { links[depth++] = link; }

  // Rebalances the subtrees on the path from the innermost out. A subtree that keeps the height
  // it had before the change leaves every subtree around it as it was, so the walk ends there.
  void RebalanceUp() {
    while (depth > 0) {
      TreeNode** link = links[--depth];
      const int before = (*link)->height;
      *link = Rebalance(*link);
      if ((*link)->height == before) return;
    }
  }
};

// Inserts 'node' unless its address is present: gives the node that holds it, else nullptr.
TreeNode* Insert(TreeNode** root, TreeNode* node) {
  TreePath path;
  TreeNode** link = root;
  while (TreeNode* at = *link) {
    if (node->address == at->address) return at;
    path.Push(link);
    link = node->address < at->address ? &at->left : &at->right;
  }
  *link = node;
  path.RebalanceUp();
  return nullptr;
}

// Takes the node of the address out of the tree: gives it, or nullptr when absent.
TreeNode* Remove(TreeNode** root, uintptr_t address) {
  TreePath path;
  TreeNode** link = root;
  while (*link && (*link)->address != address) {
    path.Push(link);
    link = address < (*link)->address ? &(*link)->left : &(*link)->right;
  }
  TreeNode* removed = *link;
  if (!removed) return nullptr;
  if (!removed->left || !removed->right) {
    *link = removed->left ? removed->left : removed->right;
  } else {
    // The successor (leftmost of the right subtree) takes the removed node's place.
    path.Push(link);
    const int below = path.depth;
    TreeNode** min = &removed->right;
    while ((*min)->left) {
      path.Push(min);
      min = &(*min)->left;
    }
    TreeNode* successor = *min;
    *min = successor->right;
    successor->left = removed->left;
    successor->right = removed->right;
    successor->height = removed->height;
    *link = successor;
    // The first link below the successor's place was in the removed node.
    if (path.depth > below) path.links[below] = &successor->right;
  }
  path.RebalanceUp();
  return removed;
}

const TreeNode* Find(const TreeNode* root, uintptr_t address) {
  while (root && root->address != address) root = address < root->address ? root->left : root->right;
  return root;
}

void FreeTree(TreeNode* root) {
  while (root) {
    // Rotate left children up so the walk needs no stack however unbalanced the tree is.
    if (root->left) {
      TreeNode* l = root->left;
      root->left = l->right;
      l->right = root;
      root = l;
    } else {
      TreeNode* next = root->right;
      std::free(root);
      root = next;
    }
  }
}

template <typename Visit>
void InOrder(const TreeNode* root, Visit&& visit) {
  // Depth is bounded by the AVL balance (under 1.45 log2 n), so a fixed stack suffices.
  const TreeNode* stack[kMaxDepth];
  int depth = 0;
  while (root || depth > 0) {
    while (root) {
      stack[depth++] = root;
      root = root->left;
    }
    root = stack[--depth];
    visit(root);
    root = root->right;
  }
}

}  // namespace

struct AllocTracker::State {
  bool deactivated = false;
  uint32 allocNumber = 0;
  int32 live = 0;
  TreeNode* root = nullptr;
  // Raw memory for one node, taken when a node cannot be allocated.
  void* spare = nullptr;
  TrackerOutputProc proc = &SendToDebugger;
  void* context = nullptr;
  char title[50] = {};
  int32 decodeMode = 0;
  int32 framesToSkip = 0;
  int32 printed = 0;
  PlatformMutex* lock = nullptr;

  void Print(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    proc(line, context);
  }

  void FreeContents() {
    FreeTree(root);
    root = nullptr;
    std::free(spare);
    spare = nullptr;
  }

  void Deactivate(DeactivateReason reason) {
    static const char* const kTexts[] = {
        "",
        "memdebug deactivated. Malloc returned same pointer twice.\n",
        "memdebug deactivated. Internal free error.\n",
        "memdebug deactivated. Internal out of memory.\n",
    };
    Print("%s", kTexts[reason]);
    FreeContents();
    deactivated = true;
  }

  void PrintEntry(const TreeNode* node);
  void PrintList();
};

namespace {

// Bytes as characters (each unprintable one as "."), a line break and two tabs, then each
// byte in hexadecimal.
void FormatDump(const uint8* bytes, size_t n, char* out, size_t size) {
  size_t at = 0;
  for (size_t i = 0; i < n && at + 1 < size; ++i) {
    out[at++] = (bytes[i] >= 32 && bytes[i] < 127) ? static_cast<char>(bytes[i]) : '.';
  }
  for (const char* s = "\n\t\t"; *s && at + 1 < size; ++s) out[at++] = *s;
  for (size_t i = 0; i < n && at + 4 <= size; ++i) {
    at += static_cast<size_t>(std::snprintf(out + at, size - at, " %02x", bytes[i]));
  }
  out[at] = '\0';
}

}  // namespace

void AllocTracker::State::PrintEntry(const TreeNode* node) {
  const TreeNode& r = *node;
  ++printed;
  Print("----------------------\nFile %-15s; Line %-5lu # ", r.file ? r.file : "",
        static_cast<unsigned long>(r.line));
  Print("%6lu  %-20s            %6lu            0x%8lx", static_cast<unsigned long>(r.size), "",
        static_cast<unsigned long>(r.allocNumber), static_cast<unsigned long>(node->address));
  Print("\n");

  // The block's first bytes and those its first word points to, each read without faulting.
  uint8 block[254];
  uint8 pointee[254];
  size_t blockLen = 0;
  size_t pointeeLen = 0;
  const auto read = [&](size_t n) {
    blockLen = dk::platform::ReadMemorySafely(node->address, block, n) ? n : 0;
    uintptr_t word = 0;
    pointeeLen = 0;
    if (dk::platform::ReadMemorySafely(node->address, &word, sizeof word) && word != 0) {
      pointeeLen = dk::platform::ReadMemorySafely(word, pointee, n) ? n : 0;
    }
  };
  if (r.size == 0) {
    for (size_t n = 254; n > 0; n /= 2) {
      read(n);
      if (blockLen || pointeeLen) break;
    }
  } else {
    read(r.size > 253 ? 254 : r.size);
  }
  char dump[1024];
  if (blockLen) {
    FormatDump(block, blockLen, dump, sizeof dump);
    Print("Memory Contents: %s\n", dump);
  }
  if (pointeeLen) {
    FormatDump(pointee, pointeeLen, dump, sizeof dump);
    Print("Dereferenced contents: %s\n", dump);
  }

  StackDecoder* decoder = Win32StackDecoder::Make(r.Frames(), r.frameCount);
  if (!decoder) return;
  decoder->SetMode(decodeMode);
  if (StackFrameList* frames = decoder->Decode()) {
    for (int32 i = 0; i < frames->count; ++i) {
      const StackFrameRecord& f = frames->frames[i];
      Print("0x%08lx - %s + 0x%x\n", static_cast<unsigned long>(f.address), f.description,
            static_cast<unsigned>(f.displacement));
    }
    delete frames;
  }
  delete decoder;
}

void AllocTracker::State::PrintList() {
  if (live == 0) return;
  Print("****************************************\n");
  Print("** List of currently allocated %-20s  **\n", title);
  Print("****************************************\n");
  Print("                                     Size  Size Expression     Content String      "
        "Alloc Number\n");
  InOrder(root, [this](const TreeNode* node) { PrintEntry(node); });
  Print("\n");
  Print("Number of unfreed items: %d\n", static_cast<int>(printed));
}

namespace {

// Holds the tracker's lock for one operation.
class StateLock {
 public:
  explicit StateLock(AllocTracker::State* state) : lock_(state->lock) { lock_->Lock(); }
  ~StateLock() { lock_->Unlock(); }
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

 private:
  PlatformMutex* lock_;
};

}  // namespace

AllocTracker::~AllocTracker() { Shutdown(); }

void AllocTracker::Start(int32 framesToSkip) {
  if (state_) return;
  auto* state = static_cast<State*>(std::malloc(sizeof(State)));
  if (!state) return;
  new (state) State;
  state->lock = CreatePlatformMutex();
  if (!state->lock) {
    state->~State();
    std::free(state);
    return;
  }
  state->framesToSkip = framesToSkip;
  state_ = state;
}

void AllocTracker::Shutdown() {
  State* state = state_;
  if (!state) return;
  {
    StateLock hold(state);
    state->FreeContents();
    state_ = nullptr;
  }
  DestroyPlatformMutex(state->lock);
  state->~State();
  std::free(state);
}

void AllocTracker::Record(const void* address, size_t size, const char* file, int32 line) {
  State* s = state_;
  if (!s) return;
  // The stack is captured and the entry made before the lock is taken.
  AllocationStack stack;
  stack.Capture(s->framesToSkip);
  const auto makeNode = [&](void* block) {
    auto* node = new (block) TreeNode{reinterpret_cast<uintptr_t>(address), nullptr, nullptr, 1, 0,
                                      size, file, line, stack.Count()};
    std::copy_n(stack.Frames(), stack.Count(), node->Frames());
    return node;
  };
  TreeNode* node = nullptr;
  if (void* block = AllocateNode(NodeBytes(stack.Count()))) node = makeNode(block);
  StateLock hold(s);
  if (s->deactivated) {
    std::free(node);
    return;
  }
  ++s->allocNumber;
  ++s->live;
  if (!node && s->spare) {
    node = makeNode(s->spare);
    s->spare = nullptr;
  }
  if (!node) {
    s->Deactivate(kInternalOutOfMemory);
    return;
  }
  node->allocNumber = s->allocNumber;
  if (TreeNode* existing = Insert(&s->root, node)) {
    std::free(node);
    s->Print("Duplicate pointer first returned in this context:\n");
    s->PrintEntry(existing);
    s->Deactivate(kSamePointerTwice);
    return;
  }
  // The next failed node allocation takes the spare; without one the tracker cannot go on.
  if (!s->spare && !(s->spare = AllocateNode(kLargestNode))) s->Deactivate(kInternalOutOfMemory);
}

void AllocTracker::Forget(const void* address) {
  State* s = state_;
  if (!s) return;
  StateLock hold(s);
  if (s->deactivated) return;
  TreeNode* removed = Remove(&s->root, reinterpret_cast<uintptr_t>(address));
  if (!removed) return;
  --s->live;
  std::free(removed);
}

int32 AllocTracker::Count() const {
  State* s = state_;
  if (!s) return 0;
  StateLock hold(s);
  return s->live;
}

void AllocTracker::Report(TrackerOutputProc proc, void* context, const char* title, bool decode) {
  State* s = state_;
  if (!s) return;
  StateLock hold(s);
  if (s->deactivated) return;
  s->proc = proc ? proc : &SendToDebugger;
  s->context = context;
  std::snprintf(s->title, sizeof s->title, "%s", title ? title : "");
  s->decodeMode = decode ? 2 : 0;
  s->PrintList();
  if (s->live != 0) s->Print("\n%lu %s\n", static_cast<unsigned long>(s->live), s->title);
  s->proc = &SendToDebugger;
  s->context = nullptr;
}

void AllocTracker::ReportOne(TrackerOutputProc proc, void* context, const void* address,
                             bool decode) {
  State* s = state_;
  if (!s) return;
  StateLock hold(s);
  if (s->deactivated) return;
  const TreeNode* node = Find(s->root, reinterpret_cast<uintptr_t>(address));
  if (!node) return;
  const TrackerOutputProc oldProc = s->proc;
  void* const oldContext = s->context;
  s->proc = proc ? proc : &SendToDebugger;
  s->context = context;
  s->decodeMode = decode ? 2 : 0;
  s->PrintEntry(node);
  s->proc = oldProc;
  s->context = oldContext;
}

bool AllocTracker::Contains(const void* address) const {
  State* s = state_;
  if (!s) return false;
  StateLock hold(s);
  return !s->deactivated && Find(s->root, reinterpret_cast<uintptr_t>(address)) != nullptr;
}

AllocTracker* NewAllocTracker(int32 framesToSkip) {
  auto* tracker = new (std::nothrow) AllocTracker;
  if (tracker) tracker->Start(framesToSkip);
  return tracker;
}

void DeleteAllocTracker(AllocTracker* tracker) { delete tracker; }

void WriteTextToFile(const char* text, void* file) {
  if (text && file) std::fputs(text, static_cast<std::FILE*>(file));
}

namespace dk::diagnostics::testing {

TrackerNodeAllocator SetTrackerNodeAllocator(TrackerNodeAllocator allocator) {
  return gNodeAllocator.exchange(allocator ? allocator : &MallocNode);
}

namespace {
// The subtree's height when it is a valid AVL tree with addresses in [low, high], else -1.
int CheckedHeight(const TreeNode* n, uintptr_t low, uintptr_t high) {
  if (!n) return 0;
  if (n->address < low || n->address > high) return -1;
  const int left = !n->left ? 0 : n->address == 0 ? -1 : CheckedHeight(n->left, low, n->address - 1);
  const int right =
      !n->right ? 0 : n->address == UINTPTR_MAX ? -1 : CheckedHeight(n->right, n->address + 1, high);
  if (left < 0 || right < 0 || left - right > 1 || right - left > 1) return -1;
  return n->height == 1 + std::max(left, right) ? n->height : -1;
}
}  // namespace

bool LiveTreeIsBalanced(const AllocTracker::State* state) {
  return !state || CheckedHeight(state->root, 0, UINTPTR_MAX) >= 0;
}

}  // namespace dk::diagnostics::testing
