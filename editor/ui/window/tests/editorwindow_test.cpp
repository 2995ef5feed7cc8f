// How a host command gets an editor window: the Qt thread host asked of the provider's site,
// the busy test, the column check, and the reference the adapter keeps per window.
#include <gtest/gtest.h>

// Before the Qt headers, which bring in the system's own COM names on win32.
#include "explorer/explorer.h"

#include <QApplication>
#include <QPointer>
#include <string>
#include <vector>

#include "editorwindow.h"
#include "gridedit/gridedit.h"
#include "mainwindow.h"
#include "projectwindow/projectwindow.h"
#include "qtuiplatform.h"
#include "windowfixture.h"

using namespace dk::gridedit::ui;
using dk::com::CkvComPtr;
using dk::com::IUnknown;
using dk::project::standin::ProjectWindow;

namespace {

// A gate whose answers the tests set through busy and properties, and which records each Qt thread
// host passed to setLoomhost, so a test can count the windows that kept one.
class RecordingGate : public WindowGate {
 public:
  bool isBusy() override { return busy; }
  bool hasProperties() override { return properties; }
  void setLoomhost(ILoomhost* loomhost) override { kept.push_back(loomhost); }

  bool busy = false;
  bool properties = true;
  std::vector<ILoomhost*> kept;
};

// A Gridedit provider whose site is the stand-in project window's.
class WindowRequest : public ::testing::Test {
 protected:
  WindowRequest() {
    void* out = nullptr;
    EXPECT_EQ(dk::gridedit::pzGetProvider(1, &out), dk::com::S_OK);
    auto* unknown = static_cast<IUnknown*>(out);
    unknown->QueryInterface(pz::IID_IpzProvider3, provider.ReceiveVoid());
    unknown->Release();
    host = new explorer::RecordingHost;
    site = new dk::gridedit::ui::testing::ExplorerSite(projectWindow.site().get());
    provider->Initialize(static_cast<pz::IpzSite*>(site), 0, static_cast<pz::IpzHost*>(host), 0);
    dk::gridedit::InstallQtUiPlatform().setCheckReporter(
        [this](const std::string& text) { checks.push_back(text); });
  }
  ~WindowRequest() override {
    // The reporter is cleared first so no later code writes into this fixture's vector after it is
    // destroyed; the provider is terminated before its pointer is dropped.
    dk::gridedit::InstallQtUiPlatform().setCheckReporter(nullptr);
    provider->Terminate();
    provider = {};
    host->release();
    site->Release();
  }

  ProjectWindow projectWindow;
  CkvComPtr<pz::IpzProvider3> provider;
  explorer::RecordingHost* host = nullptr;
  dk::gridedit::ui::testing::ExplorerSite* site = nullptr;
  std::vector<std::string> checks;
};

}  // namespace

TEST_F(WindowRequest, TheQtThreadHostComesFromTheUserInterfaceServices) {
  ILoomhost* loomhost = nullptr;
  IUnknown* requester = provider.get();
  ASSERT_TRUE(acquireLoomhost(&loomhost, provider.get(), requester));
  EXPECT_EQ(loomhost, static_cast<ILoomhost*>(projectWindow.loomhost()));
  EXPECT_EQ(projectWindow.lastLoomhostRequester(), requester);
  // A held interface is given back before the next request.
  ASSERT_TRUE(acquireLoomhost(&loomhost, provider.get(), nullptr));
  EXPECT_EQ(projectWindow.lastLoomhostRequester(), nullptr);
  loomhost->Release();

  // Each case makes one step of the lookup fail; the call must return false and leave the out
  // pointer null.
  struct Case {
    const char* what;
    bool servicesFail, loomhostFails, noProvider;
  };
  for (const Case& c : {Case{"no provider", false, false, true},
                        Case{"no user-interface services", true, false, false},
                        Case{"GetLoomhost fails", false, true, false}}) {
    SCOPED_TRACE(c.what);
    // Both flags are set on every pass, so a failure set by an earlier case does not carry into
    // the next.
    projectWindow.setServicesFail(c.servicesFail);
    projectWindow.setLoomhostFails(c.loomhostFails);
    ILoomhost* none = nullptr;
    EXPECT_FALSE(acquireLoomhost(&none, c.noProvider ? nullptr : provider.get(), nullptr));
    EXPECT_EQ(none, nullptr);
  }
}

// This provider is never initialized, so it has no site and no host can be found through it.
TEST_F(WindowRequest, AProviderWithoutSiteGetsNoQtThreadHost) {
  void* out = nullptr;
  ASSERT_EQ(dk::gridedit::pzGetProvider(1, &out), dk::com::S_OK);
  CkvComPtr<pz::IpzProvider3> bare;
  static_cast<IUnknown*>(out)->QueryInterface(pz::IID_IpzProvider3, bare.ReceiveVoid());
  static_cast<IUnknown*>(out)->Release();
  ILoomhost* loomhost = nullptr;
  EXPECT_FALSE(acquireLoomhost(&loomhost, bare.get(), nullptr));
  EXPECT_EQ(loomhost, nullptr);
}

TEST_F(WindowRequest, EachRequestMakesANewWindowThatKeepsTheQtThreadHost) {
  dk::gridedit::ui::testing::FakeEditorHost editorHost;
  RecordingGate gate;
  QPointer<QWidget> first = getOrCreateEditorWindow(provider.get(), nullptr, gate);
  QPointer<QWidget> second = getOrCreateEditorWindow(provider.get(), nullptr, gate);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.data(), second.data());
  EXPECT_TRUE(qobject_cast<MainWindow*>(first.data()));
  // One widget per request: the second request makes a new window instead of reusing the first,
  // and each window passed the same host to the gate.
  EXPECT_EQ(projectWindow.loomhost()->widgetsCreated(), 2);
  EXPECT_EQ(gate.kept, (std::vector<ILoomhost*>{projectWindow.loomhost(), projectWindow.loomhost()}));
  QApplication::sendPostedEvents();
  // Deleting each window gives its kept host back, two releases for the two windows.
  delete first.data();
  delete second.data();
  EXPECT_EQ(editorHost.loomhostReleases, 2);
  EXPECT_TRUE(checks.empty());
}

// Three refusals in turn: the gate is busy, the gate reports no columns, and the host lookup
// fails.
TEST_F(WindowRequest, NoWindowWhileBusyWithoutColumnsOrWithoutAQtThreadHost) {
  RecordingGate gate;
  gate.busy = true;
  EXPECT_EQ(getOrCreateEditorWindow(provider.get(), nullptr, gate), nullptr);
  gate.busy = false;
  gate.properties = false;
  EXPECT_EQ(getOrCreateEditorWindow(provider.get(), nullptr, gate), nullptr);
  // The missing-columns case also reports the failed check with its condition text.
  EXPECT_EQ(checks, std::vector<std::string>{"nProps > 0"});
  gate.properties = true;
  projectWindow.setLoomhostFails(true);
  EXPECT_EQ(getOrCreateEditorWindow(provider.get(), nullptr, gate), nullptr);
  // With the host lookup failing, no widget is made and the gate is handed no host.
  EXPECT_EQ(projectWindow.loomhost()->widgetsCreated(), 0);
  EXPECT_TRUE(gate.kept.empty()) << "no window keeps no Qt thread host";
}
