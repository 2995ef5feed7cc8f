// The built library, loaded as the host loads it: its exports reach the one Loomhost and build a
// widget on its Qt GUI thread.
#include <gtest/gtest.h>

#include <QThread>

#include "harness/hostharness.h"
#include "osdep/sharedlibrary.h"
#include "qthost/loomhost.h"

namespace loomhost {
namespace {

using GetLoomhostEntry = dk::com::HRESULT(DK_STDCALL*)(ILoomhost**, ILoomhostClient*);
using SwitchingThreadsEntry = void (*)(std::uint32_t);

TEST(LoomhostLibrary, ExportsHandOutTheHostThatBuildsWidgetsOnItsThread) {
  // LOOMHOST_LIBRARY is the built library's path, also printed when loading fails.
  kv::hbq::osdep::SharedLibrary library(LOOMHOST_LIBRARY);
  ASSERT_TRUE(library.IsLoaded()) << LOOMHOST_LIBRARY;
  auto get = reinterpret_cast<GetLoomhostEntry>(library.GetProcAddress("GetLoomhost", true));
  auto switching =
      reinterpret_cast<SwitchingThreadsEntry>(library.GetProcAddress("SwitchingThreads", true));
  ASSERT_NE(get, nullptr);
  ASSERT_NE(switching, nullptr);

  testing::RecordingClient client;
  ILoomhost* host = nullptr;
  // The first call in this library passes a client, so that client is the one told of widgets.
  ASSERT_EQ(get(&host, &client), dk::com::S_OK);
  ASSERT_NE(host, nullptr);
  ILoomhost* again = nullptr;
  // A second call, with no client, hands out the same object.
  ASSERT_EQ(get(&again, nullptr), dk::com::S_OK);
  EXPECT_EQ(again, host);

  QWidget* widget = nullptr;
  ASSERT_EQ(host->CreateWidget([] { return new QWidget; }, &widget), dk::com::S_OK);
  ASSERT_NE(widget, nullptr);
  // The widget belongs to a thread other than the test's, the host's Qt GUI thread.
  EXPECT_NE(widget->thread(), QThread::currentThread());
  // Exactly one notice, carrying the native window handle of the widget just made.
  ASSERT_EQ(client.notices().size(), 1u);
  EXPECT_EQ(client.notices()[0].window, widget->internalWinId());

  // A target of 0 gives NoSwitch, and so does a call made before anything is recorded, so the
  // state is NoSwitch either way.
  switching(0);
  int state = -1;
  EXPECT_EQ(host->GetSwitchState(&state), dk::com::S_OK);
  EXPECT_EQ(state, NoSwitch);
}

}  // namespace
}  // namespace loomhost
