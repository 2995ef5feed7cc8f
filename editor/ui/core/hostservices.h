// What the editor core needs of the host, as interfaces: the shared-variable functions on one
// variable, the host's programs opened by path, and the window that a dialog program owns.
// The host adapter implements them over the host's bound functions and COM interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datatypes.h"
#include "projectwindow/dkproject.h"

namespace dk::gridedit {

using dk::project::IdkProjectItem;

// A variable of a project: the project item and the host's variable handle; a copy holds no
// references. A pair whose item is null stands for no variable.
struct VariableInterface {
  IdkProjectItem* m_projItem = nullptr;
  uintptr_t m_variable = 0;

  // Both check that the pair names a variable.
  IdkProjectItem* projectItem() const;
  uintptr_t variableHandle() const;
  bool isNull() const { return m_projItem == nullptr; }
};

// The host's shared-variable functions. Narrow texts are bytes in the ANSI code page; a result
// of 0 means success.
class VariableFunctions {
 public:
  virtual ~VariableFunctions() = default;
  virtual int32_t getVarType(uintptr_t handle, Bytes& type) = 0;
  virtual int32_t setVarType(uintptr_t handle, const Bytes& type) = 0;
  virtual int32_t hasAttribute(uintptr_t handle, const Bytes& name, int32_t& flag) = 0;
  virtual int32_t getAttribute(uintptr_t handle, const Bytes& name, Bytes& value) = 0;
  virtual int32_t setAttribute(uintptr_t handle, const Bytes& name, const Bytes& value) = 0;
  virtual int32_t getDataTypeStr(uintptr_t handle, Bytes& descriptor) = 0;
  virtual int32_t setDataTypeStr(uintptr_t handle, const Bytes& descriptor) = 0;
  virtual int32_t isFeaturePackEnabled(uintptr_t handle, const Bytes& pack, uint8_t& flag) = 0;
  virtual int32_t setFeaturePack(uintptr_t handle, const Bytes& pack) = 0;
  virtual int32_t unsetFeaturePack(uintptr_t handle, const Bytes& pack) = 0;
  virtual int32_t setName(uintptr_t handle, const Bytes& name) = 0;
  // Copies the listed properties into the item's property bag.
  virtual int32_t variableToPropertyBag(uintptr_t handle, dk::com::IUnknown* bag,
                                        const std::vector<int32_t>& ids) = 0;
  // valid: nonzero when the variable's attributes agree; any text the host gives is disposed.
  virtual int32_t validateAttributes(uintptr_t handle, int32_t& valid) = 0;
  // The host's first two lists: the variable-type names and the feature packs, as bytes.
  virtual int32_t featurePackNames(std::vector<Bytes>& first, std::vector<Bytes>& second) = 0;
};

// The host's configuration texts ('P255'), keys and values as Pascal texts (a length byte and
// at most 255 bytes).
class HostConfig {
 public:
  virtual ~HostConfig() = default;
  // 0 when found: value then holds the stored Pascal text.
  virtual int32_t read(const uint8_t* key, uint8_t (&value)[256]) = 0;
  virtual int32_t write(const uint8_t* key, const uint8_t* value) = 0;
};

// An opened host program: inputs and outputs by terminal number.
class HostProgram {
 public:
  virtual ~HostProgram() = default;
  virtual bool getBoolean(int32_t terminal) = 0;
  virtual int32_t getInteger(int32_t terminal) = 0;
  virtual Bytes getBytes(int32_t terminal) = 0;
  virtual std::u16string getString(int32_t terminal) = 0;
  virtual std::vector<std::u16string> getStringArray(int32_t terminal) = 0;
  virtual void setString(int32_t terminal, const Bytes& ansiText) = 0;
  virtual void setBytes(int32_t terminal, const Bytes& bytes) = 0;
  // Runs the program with an owner window (null for none); outputs are read afterwards.
  virtual void run(void* ownerWindow) = 0;
};

// Opens host programs by full path; null when no project is attached, the project services
// do not answer or the program cannot be opened.
class HostProgramSource {
 public:
  virtual ~HostProgramSource() = default;
  virtual std::unique_ptr<HostProgram> open(const std::u16string& path) = 0;
};

// The top-level window of a widget, which a dialog program owns while it runs.
class TopLevelWindow {
 public:
  virtual ~TopLevelWindow() = default;
  virtual void* nativeHandle() = 0;
  virtual bool isEnabled() = 0;
  virtual void setEnabled(bool enabled) = 0;
};

// Disables a top-level window for its lifetime and enables it again if it was enabled.
class WindowDisabler {
 public:
  explicit WindowDisabler(TopLevelWindow* window)
      : m_window(window), m_handle(window ? window->nativeHandle() : nullptr),
        m_wasEnabled(window && window->isEnabled()) {
    if (m_window) m_window->setEnabled(false);
  }
  ~WindowDisabler() {
    if (m_window && m_wasEnabled) m_window->setEnabled(true);
  }
  WindowDisabler(const WindowDisabler&) = delete;
  WindowDisabler& operator=(const WindowDisabler&) = delete;
  void* handle() const { return m_handle; }

 private:
  TopLevelWindow* m_window;
  void* m_handle;
  bool m_wasEnabled;
};

}  // namespace dk::gridedit
