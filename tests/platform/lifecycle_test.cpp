// The order of engine calls: loads, activation, starts, destruction, delayed calls.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene.hpp"
#include "world_fixture.hpp"

namespace nf {
namespace {

using Log = std::vector<std::string>;

// Pins down when components get their calls by having probes append "id.event" strings to a log
// that each test compares with the expected sequence. Scenes are built inside LoadScene, which
// already delivers the create and enable calls; starts, frame calls and scene changes need a Step.
// Tests therefore check the log before and after stepping, and clear it where earlier calls would
// blur the comparison. Frame calls are counted rather than logged, so the number of steps does not
// change the log.
class Probe : public Component {
 public:
  Probe(Log& log, std::string id) : log_(log), id_(std::move(id)) {}
  void OnCreate() override { log_.push_back(id_ + ".create"); }
  void OnEnable() override { log_.push_back(id_ + ".enable"); }
  void OnStart() override { log_.push_back(id_ + ".start"); }
  void OnFrame() override {
    ++frames;
    if (frameSink) ++*frameSink;
  }
  int* frameSink = nullptr;  // outlives the probe, for probes that are destroyed
  void OnDisable() override { log_.push_back(id_ + ".disable"); }
  void OnDestroy() override { log_.push_back(id_ + ".destroy"); }
  int frames = 0;

 private:
  // Held by reference so that a probe's last entries can be read after it is destroyed; the log
  // has to outlive the probe.
  Log& log_;
  std::string id_;
};

class Lifecycle : public testing::WorldFixture {
 protected:
  Log log;

  // A template "ball" with a child "label" one unit above it; `fill` adds the
  // components, and `runs` counts the recipe's runs.
  void MakeBallTemplate(Scene& s, int& runs, std::function<void(SceneObject& ball, SceneObject& label)> fill) {
    // The recipe runs again for later clones, after this method has returned. So `fill` is
    // captured by copy, while `runs` stays a reference to a counter the test must keep alive.
    s.MakeTemplate("ball", [&runs, fill](SceneObject& o) {
      ++runs;
      SceneObject& label = o.GetScene().CreateObject("label", &o);
      label.transform.SetLocalPosition({0, 1, 0});
      fill(o, label);
    });
  }
};

TEST_F(Lifecycle, EveryComponentOfANewSceneIsCreatedAndEnabledBeforeAnyStarts) {
  LoadScene([&](Scene& s) {
    s.CreateObject("a").AddComponent<Probe>(log, "a");
    s.CreateObject("b").AddComponent<Probe>(log, "b");
  });
  EXPECT_EQ(log, (Log{"a.create", "a.enable", "b.create", "b.enable"}));
  Step();
  EXPECT_EQ(log, (Log{"a.create", "a.enable", "b.create", "b.enable", "a.start", "b.start"}));
}

TEST_F(Lifecycle, InactiveObjectsAndTheirChildrenGetNoCalls) {
  Probe* child = nullptr;
  LoadScene([&](Scene& s) {
    SceneObject& parent = s.CreateObject("parent");
    // Switched off before the child exists, so the child's probe never sees an active hierarchy
    // during the load and even its create call is held back.
    parent.SetActive(false);
    child = &s.CreateObject("child", &parent).AddComponent<Probe>(log, "c");
  });
  Step(3);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->Object().ActiveInHierarchy());
  EXPECT_TRUE(child->Object().ActiveSelf());

  world->ActiveScene().Find("parent")->SetActive(true);
  // The held-back create call arrives inside SetActive itself, with no Step between; the start
  // waits for the next frame.
  EXPECT_EQ(log, (Log{"c.create", "c.enable"}));
  Step();
  EXPECT_EQ(child->frames, 1);
  world->ActiveScene().Find("parent")->SetActive(false);
  Step();
  EXPECT_EQ(child->frames, 1);
  EXPECT_EQ(log.back(), "c.disable");
}

TEST_F(Lifecycle, DestroyNowEndsCallsAtOnceAndDropsOutOfSearches) {
  Probe* probe = nullptr;
  LoadScene([&](Scene& s) { probe = &s.CreateObject("x").AddComponent<Probe>(log, "x"); });
  Step();
  ASSERT_EQ(world->FindAll<Probe>().size(), 1u);
  probe->Object().DestroyNow();
  EXPECT_EQ(log.back(), "x.destroy");
  EXPECT_TRUE(world->FindAll<Probe>().empty());
  EXPECT_EQ(world->ActiveScene().Find("x"), nullptr);
  // The searches above already miss the object straight after DestroyNow; the component count is
  // read after further frames have run.
  Step(2);
  EXPECT_EQ(world->ComponentCount(), 0u);
}

// A component that destroys another during the frame walk must not see it called.
class Killer : public Component {
 public:
  SceneObject* victim = nullptr;
  void OnFrame() override {
    if (victim) victim->DestroyNow();
    // Cleared so that the second frame does not destroy through a pointer to an object already
    // gone.
    victim = nullptr;
  }
};

TEST_F(Lifecycle, AnObjectDestroyedDuringTheFrameWalkGetsNoFrameCall) {
  int lateFrames = 0;
  LoadScene([&](Scene& s) {
    Killer& killer = s.CreateObject("killer").AddComponent<Killer>();
    Probe& late = s.CreateObject("late").AddComponent<Probe>(log, "late");
    late.frameSink = &lateFrames;
    killer.victim = &late.Object();
  });
  Step(2);  // starts, then the killer runs first and destroys `late`
  EXPECT_EQ(lateFrames, 0);
  EXPECT_EQ(log.back(), "late.destroy");
}

TEST_F(Lifecycle, ClonesRunTheRecipeAnewAndAreCreatedBeforeCloneReturns) {
  int recipeRuns = 0;
  Scene& scene = LoadScene([&](Scene& s) {
    MakeBallTemplate(s, recipeRuns, [&](SceneObject& o, SceneObject&) { o.AddComponent<Probe>(log, "ball"); });
  });
  EXPECT_EQ(recipeRuns, 1);
  EXPECT_TRUE(log.empty()) << "a template gets no calls";
  SceneObject& templ = *scene.Find("ball");
  templ.transform.SetEulerAngles({0, 0, 45});
  SceneObject& clone = scene.Clone(templ, {2, 3, 0});
  EXPECT_EQ(recipeRuns, 2);
  EXPECT_EQ(log, (Log{"ball.create", "ball.enable"}));
  EXPECT_TRUE(clone.ActiveInHierarchy());
  EXPECT_EQ(clone.transform.Position(), (Vec3{2, 3, 0}));
  // The template's 45 degree turn is not copied, because the clone comes from the recipe and not
  // from the template's present state.
  EXPECT_EQ(clone.transform.EulerAngles().z, 0.0f);
  ASSERT_EQ(clone.Children().size(), 1u);
  EXPECT_EQ(clone.Children()[0]->transform.Position(), (Vec3{2, 4, 0}));
  EXPECT_NE(clone.Children()[0], templ.Children()[0]);
}

// Counts the memory hook apart from the life-cycle calls.
class Reserving : public Probe {
 public:
  using Probe::Probe;
  // Kept out of the log, so that a reserved clone's log can equal a fresh one's.
  void OnReserve() override { ++reserves; }
  int reserves = 0;
};

// A clone built ahead of need must be indistinguishable from a fresh one
// once handed out: same calls in the same order, placed the same way.
TEST_F(Lifecycle, ReservedClonesWaitWithoutCallsAndBehaveAsFreshOnesWhenHandedOut) {
  int recipeRuns = 0;
  Scene& scene = LoadScene([&](Scene& s) {
    MakeBallTemplate(s, recipeRuns, [&](SceneObject& o, SceneObject& label) {
      o.AddComponent<Reserving>(log, "ball");
      label.AddComponent<Reserving>(log, "label");
      // Added to the ball after the label's component, to show that calls follow the order of
      // adding across objects and are not grouped by object.
      o.AddComponent<Reserving>(log, "skin");
    });
  });
  SceneObject& templ = *scene.Find("ball");
  // The order a fresh clone gets its calls in, as the yardstick.
  scene.Clone(templ, {0, 0, 0});
  const Log fresh = log;
  ASSERT_EQ(fresh, (Log{"ball.create", "ball.enable", "label.create", "label.enable", "skin.create", "skin.enable"}));
  // Without this frame the first clone's starts would turn up in the cleared log and break the
  // check that waiting clones are silent.
  Step();  // its starts
  log.clear();

  scene.Reserve(templ, 3);
  // One run for the template, one for the yardstick clone and three for the reserve.
  EXPECT_EQ(recipeRuns, 5);
  EXPECT_EQ(scene.Reserved(templ), 3u);
  // The number is a total to have waiting, not an amount to add.
  scene.Reserve(templ, 2);
  EXPECT_EQ(recipeRuns, 5) << "three wait already: nothing more to build";
  Step(2);
  EXPECT_TRUE(log.empty()) << "a waiting clone gets no calls";

  SceneObject& spare = scene.Clone(templ, {2, 3, 0});
  EXPECT_EQ(recipeRuns, 5) << "handed out, not built";
  EXPECT_EQ(scene.Reserved(templ), 2u);
  EXPECT_EQ(log, fresh);
  EXPECT_TRUE(spare.ActiveInHierarchy());
  EXPECT_EQ(spare.transform.Position(), (Vec3{2, 3, 0}));
  ASSERT_EQ(spare.Children().size(), 1u);
  EXPECT_EQ(spare.Children()[0]->transform.Position(), (Vec3{2, 4, 0}));
  EXPECT_EQ(spare.GetComponent<Reserving>()->reserves, 1) << "the memory hook ran once, before hand-out";
  Step();
  EXPECT_EQ(log.back(), "skin.start");

  // A waiting clone that is destroyed is never handed out.
  SceneObject* waiting = nullptr;
  for (const auto& o : scene.Objects()) {
    // Waiting clones are listed among the scene's objects as inactive roots. The active check also
    // rules out the yardstick clone, which has the same name.
    if (o.get() != &spare && !o->Parent() && o->Name() == "ball(Clone)" && !o->ActiveSelf()) waiting = o.get();
  }
  ASSERT_NE(waiting, nullptr);
  waiting->DestroyNow();
  Step();
  EXPECT_EQ(scene.Reserved(templ), 1u);
  // Two were waiting and one was destroyed, so this takes the last. The old pointer is compared by
  // address and not followed.
  EXPECT_NE(&scene.Clone(templ, {}), waiting);
  EXPECT_EQ(scene.Reserved(templ), 0u);
  EXPECT_EQ(scene.Clone(templ, {}).GetComponent<Reserving>()->reserves, 0) << "none left: built fresh";
  EXPECT_EQ(recipeRuns, 6);
}

class Delayed : public Component {
 public:
  std::vector<std::uint64_t>* calledAt = nullptr;
  // Invoke finds the method by this name, so it is registered on creation, before the test
  // schedules anything.
  void OnCreate() override { RegisterMethod("Ping", &Delayed::Ping); }
  void Ping() { calledAt->push_back(GetWorld().time.FrameCount()); }
};

TEST_F(Lifecycle, DelayedCallsRunByNameWhenDueAndEndWithTheirComponent) {
  Delayed* d = nullptr;
  std::vector<std::uint64_t> calledAt;
  LoadScene([&](Scene& s) {
    d = &s.CreateObject("d").AddComponent<Delayed>();
    d->calledAt = &calledAt;
  });
  Step();  // frame 1
  d->Invoke("Ping", 0.5f);
  // Scheduled second but due first, so the calls run by due time: frame 2, then frame 31, the last
  // of the 30 steps.
  d->Invoke("Ping", 0.0f);
  Step(30);
  // A zero delay waits for the next frame; 0.5 s of 1/60 frames is 30 frames exactly.
  EXPECT_EQ(calledAt, (std::vector<std::uint64_t>{2, 31}));
  d->Invoke("Ping", 0.1f);
  d->Object().DestroyNow();
  // At 1/60 s a frame, the 0.1 s call would fall due within these ten frames, so an unchanged
  // count shows that it went with its component.
  Step(10);
  EXPECT_EQ(calledAt.size(), 2u);
}

TEST_F(Lifecycle, ObjectsMarkedToSurviveAreCarriedOverALoad) {
  LoadScene([&](Scene& s) {
    SceneObject& keep = s.CreateObject("keep");
    keep.AddComponent<Probe>(log, "keep");
    s.GetWorld().DontDestroyOnLoad(keep);
    s.CreateObject("gone").AddComponent<Probe>(log, "gone");
  }, "First");
  // Registered under number 5, which is what LoadScene is given below; the name is what
  // ActiveSceneName reports.
  world->RegisterScene("Second", 5, [&](Scene& s) { s.CreateObject("new").AddComponent<Probe>(log, "new"); });
  Step();
  log.clear();
  world->LoadScene(5);
  EXPECT_EQ(world->ActiveSceneName(), "First") << "loading waits for the end of the frame";
  Step();
  EXPECT_EQ(world->ActiveSceneName(), "Second");
  // The old scene is torn down before the new one is created, and "keep" logs nothing: it is
  // neither disabled nor created again by the move.
  EXPECT_EQ(log, (Log{"gone.disable", "gone.destroy", "new.create", "new.enable"}));
  // The survivor and the new scene's probe: searches reach the persistent scene as well as the
  // active one.
  EXPECT_EQ(world->FindAll<Probe>().size(), 2u);
  EXPECT_NE(world->PersistentScene().Find("keep"), nullptr);
}

}  // namespace
}  // namespace nf
