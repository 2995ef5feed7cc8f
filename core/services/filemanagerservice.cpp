// FileManagerService Start and Stop: the file manager's mutex.
#include "files/filemanager.h"
#include "services/services.h"

MgErr FileManagerService::Start() { return StartFileManager(); }

MgErr FileManagerService::Stop() {
  StopFileManager();
  return kNoErr;
}
