// Host programs opened through the project services that the first attached project's
// provider reaches: the program source of the process's adapter.
#pragma once

#include <memory>
#include <string>

#include "hostservices.h"

namespace dk::gridedit {

class ProjectsInterface;

// An opened program (IdkVI) as a HostProgram; every text, array and block it gives back is
// freed here.
class ComHostProgram : public HostProgram {
 public:
  explicit ComHostProgram(dk::com::CkvComPtr<dk::project::IdkVI> program)
      : m_program(std::move(program)) {}
  bool getBoolean(int32_t terminal) override;
  int32_t getInteger(int32_t terminal) override;
  Bytes getBytes(int32_t terminal) override;
  std::u16string getString(int32_t terminal) override;
  std::vector<std::u16string> getStringArray(int32_t terminal) override;
  void setString(int32_t terminal, const Bytes& ansiText) override;
  void setBytes(int32_t terminal, const Bytes& bytes) override;
  void run(void* ownerWindow) override;

 private:
  dk::com::CkvComPtr<dk::project::IdkVI> m_program;
};

class ProjectProgramSource : public HostProgramSource {
 public:
  explicit ProjectProgramSource(ProjectsInterface* adapter) : m_adapter(adapter) {}
  // Null when no project is attached, the services do not answer or the program does not
  // open as an IdkVI.
  std::unique_ptr<HostProgram> open(const std::u16string& path) override;

 private:
  ProjectsInterface* m_adapter;
};

}  // namespace dk::gridedit
