// What a host thread's completion reaches: the waiting thread's pass, woken at once, and after
// the wait nothing at all; and the provider that a host-program run asks for its site while a
// host thread releases it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "projectitemrequest.h"
#include "projectsinterface.h"
#include "projectwindow/projectwindow.h"
#include "uiplatform.h"

namespace dk::gridedit {
namespace {

using dk::project::standin::CompletionScript;
using dk::project::standin::ItemKind;
using dk::project::standin::LiveObjects;
using dk::project::standin::Project;
using dk::project::standin::ProjectItem;
using dk::project::standin::ProjectWindow;

// The toolkit-free platform with passes bounded far beyond any completion; a pass that lasts
// its whole bound was not ended by the completion.
class LongPasses : public QueueUiPlatform {
 public:
  static constexpr auto kBound = std::chrono::seconds(20);

  void processEvents(int) override {
    const auto start = std::chrono::steady_clock::now();
    QueueUiPlatform::processEvents(static_cast<int>(std::chrono::milliseconds(kBound).count()));
    if (std::chrono::steady_clock::now() - start >= kBound) boundReached = true;
  }

  bool boundReached = false;  // read once the waiting thread is back
};

// Each way a host treats a dispatched request: the waiting pass ends with the completion or
// the drop of the callback, not with its bound; and whatever the host does after the request
// ended (a second or late completion, the last release of the callback) touches neither the
// request nor the platform, both freed by then.
TEST(ProjectItemRequestTest, ACompletionEndsTheWaitingPassAndNothingLaterReachesTheWaiter) {
  struct Case {
    CompletionScript script;
    int32_t delayMs;
    bool named;
  };
  const Case cases[] = {
      {CompletionScript::kCompletes, 0, true},      {CompletionScript::kCompletes, 20, true},
      {CompletionScript::kCompletesTwice, 5, true}, {CompletionScript::kNever, 0, false},
      {CompletionScript::kDetaches, 5, false},      {CompletionScript::kRefusesThenLate, 5, false},
  };
  int32_t liveBefore = LiveObjects();
  {
    ProjectWindow window;
    Project* project = window.addProject(u"P");
    project->setMustDispatch(true);
    int index = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(index++);
      ProjectItem* item = project->item()->add(ItemKind::kVariable, u"V");
      project->setScript(c.script);
      project->setCompletionDelayMs(c.delayMs);
      auto platform = std::make_unique<LongPasses>();
      SetUiPlatform(platform.get());
      dk::com::BSTR name = nullptr;
      HRESULT hr;
      {
        ProjectItemRequest request(item->asItem());
        hr = request.getName(&name);
      }
      SetUiPlatform(nullptr);
      EXPECT_FALSE(platform->boundReached);
      platform.reset();
      project->drain();
      EXPECT_EQ(hr == dk::com::S_OK, c.named);
      EXPECT_EQ(name ? std::u16string(name) : std::u16string(), c.named ? u"V" : u"");
      dk::com::SysFreeString(name);
      EXPECT_EQ(ProjectItemCallback::liveCount(), 0);
    }
  }
  EXPECT_EQ(LiveObjects(), liveBefore);
}

// A provider that a host thread releases: on its final release it leaves the adapter's list,
// then it is freed. Asked for its site, it gives the releasing thread its moment and only then
// reads its own fields, as a call that takes its time would.
class ReleasedProvider : public ProjectProvider {
 public:
  struct Moments {
    std::mutex lock;
    std::condition_variable changed;
    bool asked = false;
    bool freed = false;
  };
  ReleasedProvider(ProjectsInterface& adapter, Moments& moments)
      : m_adapter(adapter), m_moments(moments) {}

  dk::com::CkvComPtr<dk::com::IUnknown> hostSite() override {
    std::unique_lock<std::mutex> hold(m_moments.lock);
    m_moments.asked = true;
    m_moments.changed.notify_all();
    // A release that has to wait for this call lets the wait end by its bound.
    m_moments.changed.wait_for(hold, std::chrono::milliseconds(300),
                               [this] { return m_moments.freed; });
    return m_site;
  }
  void finalRelease() {
    m_adapter.removeProject(this, nullptr);
    Moments& moments = m_moments;
    delete this;
    std::lock_guard<std::mutex> hold(moments.lock);
    moments.freed = true;
    moments.changed.notify_all();
  }

 private:
  ProjectsInterface& m_adapter;
  Moments& m_moments;
  dk::com::CkvComPtr<dk::com::IUnknown> m_site;  // none: no program opens
};

TEST(ProgramSourceTest, ProviderRegistriesAreSafeAcrossThreadsWhileAProgramOpens) {
  ProjectsInterface adapter{nullptr, nullptr, u"C:\\Host\\"};
  ReleasedProvider::Moments moments;
  auto* provider = new ReleasedProvider(adapter, moments);
  adapter.addProvider(provider);
  std::thread host([&] {
    {
      std::unique_lock<std::mutex> hold(moments.lock);
      moments.changed.wait(hold, [&] { return moments.asked; });
    }
    provider->finalRelease();
  });
  EXPECT_FALSE(adapter.runHostVI(u"GDE Help.vi"));
  host.join();
  EXPECT_TRUE(adapter.providers().empty());
}

}  // namespace
}  // namespace dk::gridedit
