/*
 * Tests ProjectsInterface against in-memory doubles. FakeVariables holds one host variable's
 * attributes, types and feature packs and logs every write. FakePrograms opens a FakeProgram only
 * for file names that have a ProgramScript; each run records its path, inputs and owner and
 * answers outputs by terminal index. The Fixture gives the type-list program two named types and
 * their descriptors, so data-type reads and writes translate between names and bytes. readProperty
 * and writeProperty pick their path by the name: varType, dataType, names such as Logging: as
 * packs, Name as a staged rename, and attributes otherwise.
 */
#include "projectsinterface.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace dk::gridedit {
namespace {

// One variable of the host: attributes, variable type, data type and feature packs.
class FakeVariables : public VariableFunctions {
 public:
  std::map<Bytes, Bytes> attributes;
  Bytes varType = "Network-Published";
  bool hasVarType = true;
  Bytes dataType;
  std::set<Bytes> packs;
  std::vector<std::string> calls;

  int32_t getVarType(uintptr_t, Bytes& type) override {
    // A nonzero return is a failed host call; readProperty then answers an empty text.
    if (!hasVarType) return 1;
    type = varType;
    return 0;
  }
  int32_t setVarType(uintptr_t, const Bytes& type) override {
    calls.push_back("setVarType " + type);
    varType = type;
    return 0;
  }
  int32_t hasAttribute(uintptr_t, const Bytes& name, int32_t& flag) override {
    flag = attributes.count(name) ? 1 : 0;
    return 0;
  }
  int32_t getAttribute(uintptr_t, const Bytes& name, Bytes& value) override {
    // at() throws on an absent name. The Missing case reading empty shows the attribute is checked
    // with hasAttribute before this is called.
    value = attributes.at(name);
    return 0;
  }
  int32_t setAttribute(uintptr_t, const Bytes& name, const Bytes& value) override {
    calls.push_back("setAttribute " + name);
    attributes[name] = value;
    return 0;
  }
  int32_t getDataTypeStr(uintptr_t, Bytes& descriptor) override {
    descriptor = dataType;
    return 0;
  }
  int32_t setDataTypeStr(uintptr_t, const Bytes& descriptor) override {
    calls.push_back("setDataTypeStr");
    dataType = descriptor;
    return 0;
  }
  int32_t isFeaturePackEnabled(uintptr_t, const Bytes& pack, uint8_t& flag) override {
    flag = packs.count(pack) ? 1 : 0;
    return 0;
  }
  int32_t setFeaturePack(uintptr_t, const Bytes& pack) override {
    calls.push_back("setFeaturePack " + pack);
    packs.insert(pack);
    return 0;
  }
  int32_t unsetFeaturePack(uintptr_t, const Bytes& pack) override {
    calls.push_back("unsetFeaturePack " + pack);
    packs.erase(pack);
    return 0;
  }
  int32_t setName(uintptr_t, const Bytes& name) override {
    calls.push_back("setName " + name);
    return 0;
  }
  int32_t variableToPropertyBag(uintptr_t, dk::com::IUnknown*,
                                const std::vector<int32_t>&) override {
    calls.push_back("variableToPropertyBag");
    return 0;
  }
  int32_t validateAttributes(uintptr_t, int32_t& valid) override {
    valid = 1;
    return 0;
  }
  // Both lists stay empty.
  int32_t featurePackNames(std::vector<Bytes>&, std::vector<Bytes>&) override { return 0; }
};

// Scripted programs: each run records its inputs and answers the outputs set for its file.
struct ProgramScript {
  // Outputs by terminal index. A terminal not set answers false, -1, empty bytes, empty text or an
  // empty array.
  std::map<int32_t, bool> booleans;
  std::map<int32_t, int32_t> integers;
  std::map<int32_t, Bytes> bytes;
  std::map<int32_t, std::u16string> strings;
  std::map<int32_t, std::vector<std::u16string>> arrays;
};

struct RunRecord {
  std::u16string path;
  // String and byte inputs share one map by terminal, so a later set on a terminal replaces the
  // earlier one.
  std::map<int32_t, Bytes> inputs;
  // The pointer passed to run: the dialog window, or null for item programs.
  void* owner;
};

class FakeProgram : public HostProgram {
 public:
  FakeProgram(std::u16string path, const ProgramScript& script, std::vector<RunRecord>& runs,
              std::function<void()> during)
      : m_path(std::move(path)), m_script(script), m_runs(runs), m_during(std::move(during)) {}
  bool getBoolean(int32_t t) override { return m_script.booleans.count(t) && m_script.booleans.at(t); }
  int32_t getInteger(int32_t t) override { return m_script.integers.count(t) ? m_script.integers.at(t) : -1; }
  Bytes getBytes(int32_t t) override { return m_script.bytes.count(t) ? m_script.bytes.at(t) : Bytes(); }
  std::u16string getString(int32_t t) override {
    return m_script.strings.count(t) ? m_script.strings.at(t) : std::u16string();
  }
  std::vector<std::u16string> getStringArray(int32_t t) override {
    return m_script.arrays.count(t) ? m_script.arrays.at(t) : std::vector<std::u16string>();
  }
  void setString(int32_t t, const Bytes& text) override { m_inputs[t] = text; }
  void setBytes(int32_t t, const Bytes& data) override { m_inputs[t] = data; }
  void run(void* owner) override {
    // during runs before the record is pushed, so it sees the window state while the program runs.
    if (m_during) m_during();
    m_runs.push_back({m_path, m_inputs, owner});
  }

 private:
  std::u16string m_path;
  ProgramScript m_script;
  std::vector<RunRecord>& m_runs;
  std::function<void()> m_during;
  std::map<int32_t, Bytes> m_inputs;
};

class FakePrograms : public HostProgramSource {
 public:
  std::map<std::u16string, ProgramScript> scripts;  // by file name; others do not open
  std::vector<RunRecord> runs;
  std::vector<std::u16string> opened;
  std::function<void()> during;
  // Every attempt is logged in opened, even a failed one. The script is chosen by the text after
  // the last backslash.
  std::unique_ptr<HostProgram> open(const std::u16string& path) override {
    opened.push_back(path);
    // With no backslash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the file.
    std::u16string file = path.substr(path.rfind(u'\\') + 1);
    auto found = scripts.find(file);
    if (found == scripts.end()) return nullptr;
    return std::make_unique<FakeProgram>(path, found->second, runs, during);
  }
};

class Window : public TopLevelWindow {
 public:
  bool enabled = true;
  void* nativeHandle() override { return this; }
  bool isEnabled() override { return enabled; }
  void setEnabled(bool on) override { enabled = on; }
};

// Descriptor bytes the type list pairs with Double and Int32; the tests treat them as opaque
// values.
const Bytes kDouble("\x00\x04\x00\x0A", 4);
const Bytes kInt32("\x00\x04\x00\x03", 4);

struct Fixture {
  FakeVariables vars;
  FakePrograms programs;
  ProjectsInterface projects{&vars, &programs, u"C:\\Host\\"};
  // The fakes ignore both the item and the handle.
  VariableInterface variable{nullptr, 7};

  Fixture() {
    // Terminal 3 lists the names, terminal 1 each descriptor's byte count, and terminal 2 the
    // descriptors joined, which are split by those counts.
    programs.scripts[u"GDE Get TDs.vi"].arrays = {{3, {u"Double", u"Int32"}},
                                                  {1, {u"4", u"4"}}};
    programs.scripts[u"GDE Get TDs.vi"].bytes = {{2, kDouble + kInt32}};
  }
};

TEST(ProjectsInterfaceTest, ReadsPropertiesByKindOfName) {
  Fixture f;
  // Types must be loaded before dataType can turn kInt32 into its name.
  f.projects.loadDataTypes();
  f.vars.attributes["Units"] = "\xB5m";  // code page 1252 micro sign
  f.vars.dataType = kInt32;
  f.vars.packs.insert("Logging");
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"varType", u"Network-Published"},
      {u"dataType", u"Int32"},
      {u"Logging:", u"True"},
      {u"Alarming:", u"False"},
      {u"Units", u"\u00b5m"},
      {u"Missing", u""},
      {u"", u""},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(f.projects.readProperty(name, f.variable), text);
  // With getVarType failing, varType reads empty.
  f.vars.hasVarType = false;
  EXPECT_EQ(f.projects.readProperty(u"varType", f.variable), u"");
  // One answer per name in order, the empty name included.
  EXPECT_EQ(f.projects.readAllProperties({u"Units", u"", u"Logging:"}, f.variable),
            (std::vector<std::u16string>{u"\u00b5m", u"", u"True"}));
}

TEST(ProjectsInterfaceTest, WritesPropertiesByKindOfName) {
  Fixture f;
  f.projects.loadDataTypes();
  EXPECT_TRUE(f.projects.writeProperty(u"Units", f.variable, u"\u20ac"));
  // The euro sign is written as the single byte 0x80.
  EXPECT_EQ(f.vars.attributes["Units"], "\x80");
  EXPECT_TRUE(f.projects.writeProperty(u"varType", f.variable, u"Single-Process"));
  EXPECT_EQ(f.vars.varType, "Single-Process");

  // Only "True" enables a pack; enabling an enabled pack calls nothing.
  EXPECT_TRUE(f.projects.writeProperty(u"Logging:", f.variable, u"True"));
  EXPECT_TRUE(f.projects.writeProperty(u"Logging:", f.variable, u"True"));
  // Lowercase true is not True, so the pack is unset again. Together with the single
  // setFeaturePack call, this shows the second True called nothing.
  EXPECT_TRUE(f.projects.writeProperty(u"Logging:", f.variable, u"true"));
  EXPECT_TRUE(f.vars.packs.empty());
  EXPECT_EQ(std::count(f.vars.calls.begin(), f.vars.calls.end(), "setFeaturePack Logging"), 1);

  // A rename is staged, not sent.
  std::size_t before = f.vars.calls.size();
  EXPECT_TRUE(f.projects.writeProperty(u"Name", f.variable, u"New Name"));
  // No call reaches the host; pendingName holds the name until clearPendingRename.
  EXPECT_EQ(f.vars.calls.size(), before);
  EXPECT_EQ(f.projects.pendingName(), u"New Name");
  f.projects.clearPendingRename();
  EXPECT_EQ(f.projects.pendingName(), u"");
}

TEST(ProjectsInterfaceTest, DataTypesByNameAndCustom) {
  Fixture f;
  EXPECT_EQ(f.projects.loadDataTypes(),
            (std::vector<std::u16string>{u"Double", u"Int32", u"Custom..."}));
  EXPECT_EQ(f.programs.opened.size(), 1u);
  f.projects.loadDataTypes();
  EXPECT_EQ(f.programs.opened.size(), 1u);  // loaded once

  EXPECT_TRUE(f.projects.writeProperty(u"dataType", f.variable, u"Double"));
  // Writing a name stores its descriptor bytes exactly.
  EXPECT_EQ(f.vars.dataType, kDouble);

  // A custom descriptor goes to the host as its bytes and reads back in base 64 when no
  // comparison matches (the comparison program cannot be opened here: "different").
  const Bytes custom("\x00\x10\x40\x00\x01", 5);
  // The custom form is the "Custom: " prefix followed by the base-64 text of the bytes.
  const std::u16string text = u"Custom: " + EncodeBase64(custom);
  EXPECT_TRUE(f.projects.writeProperty(u"dataType", f.variable, text));
  EXPECT_EQ(f.vars.dataType, custom);
  EXPECT_EQ(f.projects.readProperty(u"dataType", f.variable), text);
  EXPECT_EQ(ProjectsInterface::decodeCustomType(text), custom);

  // A text that names no type writes nothing.
  for (const char16_t* bad : {u"Doubel", u"Custom: ", u"Custom: %%", u""}) {
    f.vars.calls.clear();
    EXPECT_FALSE(f.projects.writeProperty(u"dataType", f.variable, bad));
    EXPECT_TRUE(f.vars.calls.empty());
    EXPECT_EQ(f.vars.dataType, custom);
  }

  // A descriptor that compares equal to a named one shows that name; the comparison program
  // opens once for every comparison.
  f.programs.scripts[u"GDE Compare TDs.vi"].integers = {{3, 0}};
  auto compareOpens = [&] {
    return std::count_if(f.programs.opened.begin(), f.programs.opened.end(),
                         [](const std::u16string& p) { return p.ends_with(u"GDE Compare TDs.vi"); });
  };
  auto before = compareOpens();
  EXPECT_EQ(f.projects.readProperty(u"dataType", f.variable), u"Double");
  f.projects.compareDataTypes("a", "b");
  EXPECT_EQ(compareOpens() - before, 1);
  ASSERT_FALSE(f.programs.runs.empty());
  // The first descriptor goes to input 11 and the second to input 10.
  EXPECT_EQ(f.programs.runs.back().inputs[11], "a");
  EXPECT_EQ(f.programs.runs.back().inputs[10], "b");
}

TEST(ProjectsInterfaceTest, AKeptBadTypeListKeepsTheEntriesThatFit) {
  Fixture f;
  // Counts 4 and 40 ask for more than the eight bytes given. The entry that fits is kept, the one
  // that overruns is dropped, and Custom... stays last.
  f.programs.scripts[u"GDE Get TDs.vi"].arrays[1] = {u"4", u"40"};
  EXPECT_EQ(f.projects.loadDataTypes(), (std::vector<std::u16string>{u"Double", u"Custom..."}));
  EXPECT_EQ(f.projects.dataTypeMaps().descriptorOf(u"Double"), kDouble);
}

TEST(ProjectsInterfaceTest, ItemProgramsGetTheItemPath) {
  Fixture f;
  using Op = bool (ProjectsInterface::*)(const std::u16string&);
  const std::pair<Op, const char16_t*> programs[] = {
      {&ProjectsInterface::importVariables, u"GDE Import.vi"},
      {&ProjectsInterface::exportVariables, u"GDE Export.vi"},
      {&ProjectsInterface::createBoundVariables, u"GDE Create Bound Variables.vi"},
      {&ProjectsInterface::createVariables, u"GDE Create N Variables.vi"},
      {&ProjectsInterface::canModifyLibrary, u"GDE Can Modify Library.vi"},
  };
  for (const auto& [op, file] : programs) {
    // No script for the file, so open returns null and the call fails.
    EXPECT_FALSE((f.projects.*op)(u"/P/L//V"));  // the program cannot be opened
    f.programs.scripts[file].booleans = {{3, true}};
    EXPECT_TRUE((f.projects.*op)(u"/P/L//V"));
    EXPECT_EQ(f.programs.runs.back().path,
              u"C:\\Host\\resource\\dialog\\variable\\GDE\\" + std::u16string(file));
    EXPECT_EQ(f.programs.runs.back().inputs[11], "/P/L//V");
    // Item programs run with no owner window.
    EXPECT_EQ(f.programs.runs.back().owner, nullptr);
  }
}

TEST(ProjectsInterfaceTest, DialogProgramsDisableTheWindowWhileTheyRun) {
  Fixture f;
  Window window;
  bool enabledDuringRun = true;
  f.programs.during = [&] { enabledDuringRun = window.enabled; };
  // The current variable path becomes input 10 of dialog programs.
  f.projects.setCurrentVariablePath(u"/P/L//V");

  // Without the program the cell keeps its text and the window stays usable.
  EXPECT_EQ(f.projects.runDialogProgram(u"old", u"GDE Description.vi", &window), u"old");
  EXPECT_TRUE(window.enabled);

  // The answer stays wide: characters outside the narrow code page survive.
  f.programs.scripts[u"GDE Description.vi"].strings = {{3, u"\u0394 \u6e29\u5ea6"}};
  EXPECT_EQ(f.projects.runDialogProgram(u"old", u"GDE Description.vi", &window),
            u"\u0394 \u6e29\u5ea6");
  EXPECT_FALSE(enabledDuringRun);
  // The window was disabled during the run and is enabled again afterwards.
  EXPECT_TRUE(window.enabled);
  EXPECT_EQ(f.programs.runs.back().owner, &window);
  EXPECT_EQ(f.programs.runs.back().inputs[11], "old");
  EXPECT_EQ(f.programs.runs.back().inputs[10], "/P/L//V");

  // A window that was disabled before stays disabled.
  window.enabled = false;
  f.programs.scripts[u"GDE Describe TD.vi"] = {};
  // The descriptor bytes go to input 11 unchanged.
  f.projects.describeDataType("\x01\x02", &window);
  EXPECT_FALSE(window.enabled);
  EXPECT_EQ(f.programs.runs.back().inputs[11], "\x01\x02");
}

TEST(ProjectsInterfaceTest, CustomDataTypeChoice) {
  Fixture f;
  // Without the custom-type program the choice is empty bytes.
  EXPECT_EQ(f.projects.customDataType(nullptr), Bytes());  // no program
  f.projects.loadDataTypes();
  f.programs.scripts[u"GDE Custom TD.vi"].bytes = {{2, "chosen"}};
  EXPECT_EQ(f.projects.customDataType(nullptr), "chosen");
  f.programs.scripts[u"GDE Custom TD.vi"].booleans = {{3, true}};
  // With boolean output 3 true the answer is kDouble, the first listed descriptor, not the bytes
  // at output 2.
  EXPECT_EQ(f.projects.customDataType(nullptr), kDouble);
}

TEST(ProjectsInterfaceTest, NoProgramSourceAnswersSafely) {
  FakeVariables vars;
  ProjectsInterface projects(&vars, nullptr, u"C:\\Host\\");
  // With a null program source every program call degrades: no program, no help, a failed import,
  // a nonzero comparison and a list holding only Custom....
  EXPECT_EQ(projects.runHostVI(u"GDE Help.vi"), nullptr);
  projects.showHelp();
  EXPECT_FALSE(projects.importVariables(u"/P"));
  EXPECT_NE(projects.compareDataTypes("a", "a"), 0);
  EXPECT_EQ(projects.loadDataTypes(), (std::vector<std::u16string>{u"Custom..."}));
}

}  // namespace
}  // namespace dk::gridedit
