/*
 * Drives the dialog registry with scripted steps and checks which dialog counts as front, how
 * often each kind was built and what was presented. Each table case gets a new Roster, whose
 * counting builders and recording callback leave the evidence in plain members. Expectations on
 * state come first, then the record is cleared and BringToFront is checked alone. The second test
 * covers repeated requests and a builder that returns null.
 */
#include "app/open_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmorant {
namespace {

struct FakeFace {};
struct FakeInfo {};

enum class Step { ShowFace, ShowInfo, ActivateFace, ActivateInfo, DestroyFace, DestroyInfo };

struct Case {
  std::string name;
  std::vector<Step> steps;
  std::optional<DialogKind> front;  // what a press on the tray brings up
  int face_builds;
  int info_builds;
};

// Builders and the callback capture this, so a Roster has to stay at one address while its dialogs
// are in use.
class Roster {
 public:
  void Run(Step step) {
    switch (step) {
      case Step::ShowFace:
        return dialogs.ShowFace([this] {
          ++face_builds;
          return std::make_unique<FakeFace>();
        });
      case Step::ShowInfo:
        return dialogs.ShowInfo([this] {
          ++info_builds;
          return std::make_unique<FakeInfo>();
        });
      case Step::ActivateFace:
        return dialogs.Activated(DialogKind::Face);
      case Step::ActivateInfo:
        return dialogs.Activated(DialogKind::Info);
      case Step::DestroyFace:
        return dialogs.Destroyed(DialogKind::Face);
      case Step::DestroyInfo:
        return dialogs.Destroyed(DialogKind::Info);
    }
  }

  std::vector<DialogKind> presented;
  int face_builds = 0;
  int info_builds = 0;
  // Declared last so that the vector and counters its callbacks write to are constructed before it
  // and destroyed after it.
  OpenDialogs<FakeFace, FakeInfo> dialogs{[this](DialogKind kind) { presented.push_back(kind); }};
};

TEST(OpenDialogs, OneOfEachKindAndTheLastActiveComesToTheFront) {
  using enum Step;
  // Order matters in the steps: ShowInfo, ShowFace, DestroyFace leaves Info in front, because Face
  // was the latest active and is gone.
  const std::vector<Case> cases = {
      {"nothing open", {}, std::nullopt, 0, 0},
      {"the one shown last", {ShowFace, ShowInfo}, DialogKind::Info, 1, 1},
      {"the one the user went back to", {ShowFace, ShowInfo, ActivateFace}, DialogKind::Face, 1, 1},
      {"a second request reuses the open one", {ShowFace, ShowInfo, ShowFace}, DialogKind::Face, 1, 1},
      {"a closed one is forgotten", {ShowInfo, ShowFace, DestroyFace}, DialogKind::Info, 1, 1},
      {"and built anew", {ShowFace, DestroyFace, ShowFace}, DialogKind::Face, 2, 0},
      {"the last active closed, the other remains",
       {ShowFace, ShowInfo, ActivateInfo, DestroyInfo},
       DialogKind::Face,
       1,
       1},
      {"activation of a closed kind is ignored", {ShowFace, ActivateInfo}, DialogKind::Face, 1, 0},
      {"all closed", {ShowFace, ShowInfo, DestroyInfo, DestroyFace}, std::nullopt, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Roster roster;
    for (const Step step : c.steps) roster.Run(step);
    EXPECT_EQ(roster.dialogs.Front(), c.front);
    EXPECT_EQ(roster.face_builds, c.face_builds);
    EXPECT_EQ(roster.info_builds, c.info_builds);

    // The Show steps have already recorded presentations, so without this clear they would mix
    // with the one from BringToFront.
    roster.presented.clear();
    roster.dialogs.BringToFront();
    EXPECT_EQ(roster.presented,
              c.front ? std::vector<DialogKind>{*c.front} : std::vector<DialogKind>{});
  }
}

TEST(OpenDialogs, EveryRequestPresentsAndAFailedBuildShowsNothing) {
  Roster roster;
  roster.Run(Step::ShowFace);
  roster.Run(Step::ShowFace);
  // Two entries for two requests: reusing an open dialog still presents it.
  EXPECT_EQ(roster.presented, (std::vector{DialogKind::Face, DialogKind::Face}));

  roster.presented.clear();
  // Bypasses Run to supply a null builder; the failed Info must neither be presented nor displace
  // Face as front.
  roster.dialogs.ShowInfo([] { return std::unique_ptr<FakeInfo>(); });
  EXPECT_TRUE(roster.presented.empty());
  EXPECT_EQ(roster.dialogs.InfoDialog(), nullptr);
  EXPECT_EQ(roster.dialogs.Front(), DialogKind::Face);
}

}  // namespace
}  // namespace velmorant
