// The code-resource header of every module, the shared routines and the port modules, met
// through GetDKSBHeader as the host meets them.
#include <gtest/gtest.h>

#include <cstring>

#include "modulehost.h"
#include "ports/portrun.h"

namespace dk::codeshell::testing {
namespace {

struct ModuleCase {
  const char* file;
  bool bindsHost;
};
const ModuleCase kModules[] = {{NOTIFIER_FILE, true}, {QUEUE_FILE, true}, {PORTIN_FILE, false}, {PORTOUT_FILE, false}};

TEST(CodeResourceHeader, EveryModuleAnswersTheHostsHeaderAndSharedRoutines) {
  for (const ModuleCase& m : kModules) {
    SCOPED_TRACE(m.file);
    const LoadedModule& module = Module(m.file);
    ASSERT_NE(module.header, nullptr);
    const DKSBHeader& h = *module.header;
    EXPECT_EQ(h.reserved0, 0u);
    EXPECT_EQ(h.reserved1, 0u);
    EXPECT_EQ(std::memcmp(h.codeType, "CIN ", 4), 0);
    EXPECT_EQ(h.version, 4u);
    ASSERT_NE(h.table, nullptr);
    for (uint8 byte : h.reserved2) EXPECT_EQ(byte, 0);
    for (int32 slot = 0; slot < kRoutineSlots; ++slot) EXPECT_NE(h.table->routines[slot], nullptr);

    auto properties = module.Routine<MgErr(int32, int32*)>(kPropertiesSlot);
    int32 value = 7;
    EXPECT_EQ(properties(0, &value), 0);
    EXPECT_EQ(value, 1);
    value = 7;
    EXPECT_EQ(properties(5, &value), 53);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(module.Routine<MgErr()>(kReserved2Slot)(), 0);
    EXPECT_EQ(module.Routine<MgErr(void*)>(kReserved5Slot)(nullptr), 0);
    EXPECT_EQ(module.Routine<MgErr()>(kReserved6Slot)(), 0);

    // Only the entry points are exported.
    EXPECT_NE(kv::hbq::osdep::FindSymbol(module.module, "GetDKSBHeader"), nullptr);
    EXPECT_EQ(kv::hbq::osdep::FindSymbol(module.module, "SetDKRTModule") != nullptr, m.bindsHost);
    EXPECT_EQ(kv::hbq::osdep::FindSymbol(module.module, "PropertiesRoutine"), nullptr);
  }
}

// Here (Linux, and Wine, which is of the NT family) no program may use the ports.
TEST(PortModules, AnswerNotSupportedWhereTheSystemDeniesThePorts) {
  for (const char* file : {PORTIN_FILE, PORTOUT_FILE}) {
    const LoadedModule& module = Module(file);
    auto run = module.Routine<MgErr(uint16*, uint8*, uint16*)>(kRunSlot);
    uint16 port = 0x378;
    uint8 mode = 1;
    uint16 value = 0x1234;
    EXPECT_EQ(run(&port, &mode, &value), 53) << file;  // before init as well
    EXPECT_EQ(module.Routine<MgErr(void*)>(kInitSlot)(nullptr), 0);
    EXPECT_EQ(run(&port, &mode, &value), 53) << file;
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(module.Load(), 0);
    EXPECT_EQ(module.Unload(), 0);
  }
}

// A system of the older family, with a port that answers 0xAB in its low byte.
struct FakePort {
  static inline uint16 lastPort, written;
  static inline bool lastWide;
  static bool Allowed() { return false; }
  static uint16 Read(uint16 port, bool wide) {
    lastPort = port;
    lastWide = wide;
    return wide ? 0x12AB : 0xFFAB;  // the upper byte of a byte read is noise
  }
  static void Write(uint16 port, bool wide, uint16 value) {
    lastPort = port;
    lastWide = wide;
    written = value;
  }
};
constexpr PortInstructions kFake{&FakePort::Allowed, &FakePort::Read, &FakePort::Write};

TEST(PortModules, ReadAndWriteTheWidthTheModeSelects) {
  struct Case {
    uint8 mode;
    uint16 read;
    uint16 written;
  };
  for (const Case& k : {Case{0, 0x00AB, 0x0034}, Case{1, 0x12AB, 0x1234}, Case{0xFE, 0x00AB, 0x0034}}) {
    PortModule module(kFake);
    ASSERT_EQ(module.Init(), 0);
    const uint16 port = 0x3F8;
    uint16 value = 0;
    EXPECT_EQ(module.Read(&port, &k.mode, &value), 0);
    EXPECT_EQ(value, k.read);
    EXPECT_EQ(FakePort::lastPort, port);
    const uint16 out = 0x1234;
    EXPECT_EQ(module.Write(&port, &k.mode, &out), 0);
    EXPECT_EQ(FakePort::written, k.written);
    EXPECT_EQ(FakePort::lastWide, (k.mode & 1) != 0);
  }
}

}  // namespace
}  // namespace dk::codeshell::testing
