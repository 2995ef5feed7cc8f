// A Qt plug-in DLL for a plain Win32 host: its Qt application runs on a thread of its own,
// started on first use and kept for the process's life, since a process holds one.
#include <windows.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "frameform.h"
#include "qtframe_plugin_win32.h"

namespace {

QApplication* app = nullptr;
std::once_flag started;

// The plug-in's own folder: Qt's plugins were placed there, beside the DLL, while the host
// program (whose folder Qt searches by itself) may live anywhere.
QString PluginFolder() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&PluginFolder), &self);
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  const QString file = QString::fromWCharArray(path, length < MAX_PATH ? int(length) : 0);
  return QDir::fromNativeSeparators(file).section(QLatin1Char('/'), 0, -2);
}

void StartQt() {
  std::promise<void> ready;
  std::future<void> made = ready.get_future();
  std::thread([ready = std::move(ready)]() mutable {
    static int argc = 1;
    static char name[] = "qtframe";
    static char* argv[] = {name, nullptr};
    QCoreApplication::addLibraryPath(PluginFolder());
    app = new QApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    ready.set_value();
    app->exec();
  }).detach();
  made.wait();
}

}  // namespace

extern "C" __declspec(dllexport) int32_t __cdecl QtFrameShow(const char* utf8, QtFrameResult* out) {
  if (!utf8 || !out) return -1;
  std::call_once(started, StartQt);
  const bool ran = QMetaObject::invokeMethod(
      app,
      [utf8, out] {
        FrameForm form;
        form.show();
        form.type(QString::fromUtf8(utf8));
        out->width = form.shownWidth();
        out->ink = form.labelInk();
        out->qtThread = GetCurrentThreadId();
        const QByteArray platform = QGuiApplication::platformName().toUtf8();
        std::memset(out->platform, 0, sizeof out->platform);
        std::memcpy(out->platform, platform.constData(),
                    std::min<size_t>(size_t(platform.size()), sizeof out->platform - 1));
      },
      Qt::BlockingQueuedConnection);
  return ran ? 0 : -1;
}
