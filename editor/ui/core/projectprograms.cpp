/*
 * Wraps a program opened through the host's project services as a HostProgram, and opens such
 * programs by path. ProjectProgramSource::open walks from the first attached provider's site to
 * its service provider, then to the project services, then to the opened object's IdkVI interface,
 * and gives null at the first step that fails. ComHostProgram then writes and reads the program's
 * terminals and runs it. Each BSTR, string array or memory block the program hands back is copied
 * into an owned C++ value, and the host's copy is freed.
 */
#include "projectprograms.h"

#include "projectsinterface.h"

namespace dk::gridedit {

using dk::com::BSTR;
using dk::com::CkvComPtr;
using dk::com::Failed;
using dk::com::IUnknown;
using dk::com::S_OK;
using dk::project::IdkProjectServices;
using dk::project::IdkServiceProvider;
using dk::project::IdkVI;

namespace {

// A null BSTR gives empty text. The length comes from SysStringLen, so embedded null characters
// are kept.
std::u16string TextOf(BSTR text) {
  return text ? std::u16string(text, dk::com::SysStringLen(text)) : std::u16string();
}

}  // namespace

bool ComHostProgram::getBoolean(int32_t terminal) {
  // The value starts at zero because the call's result is not checked, so a failed call reads as
  // false.
  int32_t value = 0;
  m_program->GetBoolean(terminal, &value);
  return value != 0;
}

int32_t ComHostProgram::getInteger(int32_t terminal) {
  int32_t value = 0;
  m_program->GetInteger(terminal, &value);
  return value;
}

Bytes ComHostProgram::getBytes(int32_t terminal) {
  void* data = nullptr;
  int32_t size = 0;
  m_program->GetBytes(terminal, &data, &size);
  Bytes bytes;
  // Only a non-null block with a positive size is copied. CoTaskFree is called even when nothing
  // was copied.
  if (data && size > 0) bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
  dk::com::CoTaskFree(data);
  return bytes;
}

std::u16string ComHostProgram::getString(int32_t terminal) {
  BSTR text = nullptr;
  m_program->GetString(terminal, &text);
  std::u16string result = TextOf(text);
  dk::com::SysFreeString(text);
  return result;
}

std::vector<std::u16string> ComHostProgram::getStringArray(int32_t terminal) {
  BSTR* array = nullptr;
  uint32_t count = 0;
  m_program->GetStringArray(terminal, &array, &count);
  std::vector<std::u16string> texts;
  // Each element is freed right after it is copied, then the array block itself. With a null array
  // the count is ignored.
  if (array) {
    for (uint32_t i = 0; i < count; ++i) {
      texts.push_back(TextOf(array[i]));
      dk::com::SysFreeString(array[i]);
    }
  }
  dk::com::CoTaskFree(array);
  return texts;
}

void ComHostProgram::setString(int32_t terminal, const Bytes& ansiText) {
  m_program->SetString(terminal, ansiText.c_str(), 0);
}

void ComHostProgram::setBytes(int32_t terminal, const Bytes& bytes) {
  m_program->SetBytes(terminal, static_cast<int32_t>(bytes.size()), bytes.data());
}

void ComHostProgram::run(void* ownerWindow) { m_program->Run(1, ownerWindow); }

std::unique_ptr<HostProgram> ProjectProgramSource::open(const std::u16string& path) {
  // The site, not the provider, is used from here on: a provider may be released meanwhile.
  CkvComPtr<IUnknown> site = m_adapter->firstProviderSite();
  if (!site) return nullptr;
  CkvComPtr<IdkServiceProvider> services;
  if (Failed(site->QueryInterface(dk::project::IID_IdkServiceProvider, services.ReceiveVoid())) ||
      !services) {
    return nullptr;
  }
  CkvComPtr<IdkProjectServices> projectServices;
  if (services->QueryService(&dk::project::IID_IdkProjectServices,
                             &dk::project::IID_IdkProjectServices,
                             projectServices.ReceiveVoid()) != S_OK ||
      !projectServices) {
    return nullptr;
  }
  // The opened object is asked for IdkVI separately; an object that does not offer it gives null,
  // as a failed open does.
  CkvComPtr<IUnknown> object;
  if (Failed(projectServices->OpenVI(path.c_str(), object.Receive())) || !object) return nullptr;
  CkvComPtr<IdkVI> program;
  if (Failed(object->QueryInterface(dk::project::IID_IdkVI, program.ReceiveVoid())) || !program) {
    return nullptr;
  }
  return std::make_unique<ComHostProgram>(std::move(program));
}

}  // namespace dk::gridedit
