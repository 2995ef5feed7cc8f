// The Gridedit library attached to the stand-in project window's projects: each project keeps
// the observer of its own attach until its detach, and every reference is given back.
#include <gtest/gtest.h>

#include "explorer/explorer.h"
#include "projectwindow/projectwindow.h"

namespace gridedit_test {
namespace {

namespace standin = dk::project::standin;
using dk::com::CkvComPtr;
using dk::project::IdkProjectProvider;

TEST(GrideditLibraryProjects, ObserversOfTheStandInProjectsBalance) {
  std::int32_t live = standin::LiveObjects();
  {
    standin::ProjectWindow window;
    standin::Project* first = window.addProject(u"First");
    standin::Project* second = window.addProject(u"Second");
    explorer::Explorer explorer(GRIDEDIT_PATH);
    ASSERT_NE(nullptr, explorer.provider());
    CkvComPtr<IdkProjectProvider> projects;
    ASSERT_EQ(pz::S_OK, explorer.provider()->QueryInterface(dk::project::IID_IdkProjectProvider,
                                                            projects.ReceiveVoid()));
    projects->AttachProject(first);
    projects->AttachProject2(second);
    std::vector<std::uint32_t> firstCookies = first->observerCookies();
    ASSERT_EQ(1u, firstCookies.size());
    ASSERT_EQ(1u, second->observerCookies().size());

    // A change reaches the observer and, with no editor open, changes nothing.
    first->notifyItemsChanged({first->item()}, {}, {});

    projects->DetachProject(first);
    EXPECT_TRUE(first->observerCookies().empty());
    EXPECT_EQ(1u, second->observerCookies().size());
    // Attached again, the project gets a new observer, which its next detach removes.
    projects->AttachProject(first);
    ASSERT_EQ(1u, first->observerCookies().size());
    EXPECT_NE(firstCookies[0], first->observerCookies()[0]);
    projects->DetachProject(first);
    projects->DetachProject(second);
    EXPECT_TRUE(first->observerCookies().empty());
    EXPECT_TRUE(second->observerCookies().empty());
  }
  EXPECT_EQ(live, standin::LiveObjects());
}

}  // namespace
}  // namespace gridedit_test
