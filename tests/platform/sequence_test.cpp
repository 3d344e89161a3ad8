// Sequences: the first step inside the start call, the three waits, stopping
// by handle, and an owner that deactivates itself mid-step.
#include <vector>

#include "platform/scene.hpp"
#include "world_fixture.hpp"

namespace nf {
namespace {

// Test component whose sequences log their progress through Mark, so a test can compare which
// steps ran, and on which frame, with what it expects.
class Runner : public Component {
 public:
  std::vector<int> steps;
  std::vector<std::uint64_t> frames;

  // Appends to both vectors, so frames[i] is the frame count at which steps[i] ran.
  void Mark(int step) {
    steps.push_back(step);
    frames.push_back(GetWorld().time.FrameCount());
  }

  Sequence Waits() {
    Mark(1);
    co_await NextFrame();
    Mark(2);
    // Begun on frame 2, this wait ends on frame 32, as the tests' frames put 30 to the half
    // second.
    co_await Seconds(0.5f);
    Mark(3);
    // Awaited while frame 32 is still running, so it resumes later in that same frame rather than
    // in the next.
    co_await EndOfFrame();
    Mark(4);
  }

  // Has no exit of its own: it ends only when stopped by handle or when its owner is deactivated
  // or destroyed.
  Sequence Forever() {
    for (int i = 0;; ++i) {
      Mark(i);
      co_await NextFrame();
    }
  }

  // Deactivates its own object in the middle of a step.
  Sequence SelfDeactivating() {
    Mark(1);
    co_await NextFrame();
    // The coroutine is still executing here, so its frame must survive this call until the next
    // co_await; freeing it at once would break the Mark below.
    Object().SetActive(false);
    Mark(2);  // the running step completes
    co_await NextFrame();
    Mark(3);
  }
};

// Records whether the end-of-frame step saw a drawn frame.
class EndOfFrameReader : public Component {
 public:
  bool sawDrawnFrame = false;
  Sequence Read() {
    // Runs inside the start call, so the request is already in place when the next frame decides
    // whether to draw.
    GetWorld().RequestDraw();
    co_await EndOfFrame();
    sawDrawnFrame = GetWorld().DrewThisFrame();
  }
};

class Sequences : public testing::WorldFixture {
 protected:
  Runner* runner = nullptr;
  void SetUp() override {
    LoadScene([&](Scene& s) { runner = &s.CreateObject("r").AddComponent<Runner>(); });
    // Brings the world to frame 1, the number from which the frame expectations below count.
    Step();
  }
};

TEST_F(Sequences, FirstStepRunsInsideTheStartCall) {
  runner->StartSequence(runner->Waits());
  EXPECT_EQ(runner->steps, (std::vector<int>{1}));
}

TEST_F(Sequences, WaitsResumeOnTheRightFrames) {
  runner->StartSequence(runner->Waits());  // frame 1
  Step(1);                                 // frame 2: after one frame
  EXPECT_EQ(runner->steps, (std::vector<int>{1, 2}));
  Step(29);
  EXPECT_EQ(runner->steps.size(), 2u) << "half a second is 30 frames, not 29";
  Step(1);  // frame 32: the seconds wait is over, and the end-of-frame wait of the same frame
  EXPECT_EQ(runner->steps, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(runner->frames, (std::vector<std::uint64_t>{1, 2, 32, 32}));
}

TEST_F(Sequences, StopByHandleEndsOnlyThatSequence) {
  const SequenceHandle a = runner->StartSequence(runner->Forever());
  const SequenceHandle b = runner->StartSequence(runner->Waits());
  Step(1);
  runner->StopSequence(a);
  EXPECT_FALSE(world->sequencer.IsRunning(a));
  EXPECT_TRUE(world->sequencer.IsRunning(b));
  // Four entries by now: 0 and 1 from Forever, 1 and 2 from Waits, which has since entered its
  // half-second wait.
  const std::size_t before = runner->steps.size();
  Step(1);
  EXPECT_EQ(runner->steps.size(), before) << "neither the stopped one nor the waiting one stepped";
  runner->StopSequence(a);  // stopping twice is harmless
}

TEST_F(Sequences, AStaleHandleDoesNotStopASequenceThatReusedItsSlot) {
  const SequenceHandle first = runner->StartSequence(runner->Forever());
  runner->StopSequence(first);
  const SequenceHandle second = runner->StartSequence(runner->Forever());
  // Without a shared slot the check below would prove nothing; the handles must differ in
  // something besides the slot.
  ASSERT_EQ(first.slot, second.slot);
  runner->StopSequence(first);
  EXPECT_TRUE(world->sequencer.IsRunning(second));
}

TEST_F(Sequences, DeactivatingTheOwnerMidStepCompletesTheStepAndRunsNoMore) {
  runner->StartSequence(runner->SelfDeactivating());
  // The first frame runs the deactivating step; the other two would reach Mark(3) if the sequence
  // were still alive.
  Step(3);
  EXPECT_EQ(runner->steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(world->sequencer.LiveCount(), 0u);
  runner->Object().SetActive(true);
  Step(2);
  EXPECT_EQ(runner->steps, (std::vector<int>{1, 2})) << "a reactivated owner does not resume old sequences";
}

TEST_F(Sequences, DestroyingTheOwnerEndsItsSequences) {
  runner->StartSequence(runner->Forever());
  runner->StartSequence(runner->Waits());
  runner->Object().DestroyNow();
  EXPECT_EQ(world->sequencer.LiveCount(), 0u);
  // Longer than the 31 frames Waits needs to finish, so a leftover sequence would be resumed on
  // its destroyed owner.
  Step(40);
}

TEST_F(Sequences, AnInactiveOwnerCannotStartOne) {
  runner->Object().SetActive(false);
  const SequenceHandle h = runner->StartSequence(runner->Waits());
  EXPECT_FALSE(h);
  EXPECT_TRUE(runner->steps.empty());
}

TEST_F(Sequences, StepsRunInTheOrderTheSequencesStarted) {
  std::vector<int> order;
  struct Two : Component {
    std::vector<int>* order;
    Sequence Tag(int id) {
      for (;;) {
        // Waiting before the first push keeps the start calls out of the record, so order shows
        // only how the frame resumes them.
        co_await NextFrame();
        order->push_back(id);
      }
    }
  };
  Two& two = world->ActiveScene().CreateObject("two").AddComponent<Two>();
  two.order = &order;
  // The ids are neither rising nor falling, so sorting by id or running newest first would both
  // fail.
  two.StartSequence(two.Tag(2));
  two.StartSequence(two.Tag(1));
  two.StartSequence(two.Tag(3));
  Step(1);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

// Frames come from shared slabs: hundreds alive at once must not overlap,
// and a finished frame is handed out again rather than new memory.
TEST_F(Sequences, ManyLiveSequencesKeepTheirOwnStateAndFinishedFramesAreReused) {
  struct Counter : Component {
    std::vector<long> sums;
    Sequence Count(int id, int steps) {
      // Lives across each co_await, so it is stored in the coroutine frame, where an overlap with
      // another frame would spoil the sum.
      long local[6] = {id, id * 2, id * 3, id * 4, id * 5, id * 6};  // spread over the frame
      for (int i = 0; i < steps; ++i) {
        co_await NextFrame();
        for (long& v : local) v += id;
      }
      long sum = 0;
      for (long v : local) sum += v;
      sums[static_cast<std::size_t>(id)] = sum;
    }
  };
  Counter& counter = world->ActiveScene().CreateObject("counter").AddComponent<Counter>();
  constexpr int kLive = 300;
  auto runAll = [&] {
    // Real sums are zero or more, so a -1 left behind marks a sequence that never finished.
    counter.sums.assign(kLive, -1);
    for (int id = 0; id < kLive; ++id) counter.StartSequence(counter.Count(id, 1 + id % 7));
    // The longest sequence waits 7 times, so 8 frames finish them all.
    Step(8);
    for (int id = 0; id < kLive; ++id) {
      const int steps = 1 + id % 7;
      // The start values add up to 21 * id and each step adds id to six cells: id 10 takes 4
      // steps, giving 210 + 240 = 450.
      EXPECT_EQ(counter.sums[static_cast<std::size_t>(id)], 21L * id + 6L * id * steps) << "sequence " << id;
    }
  };
  runAll();
  // Every frame must be back in the pool before its size is measured, or the two rounds could not
  // be compared.
  ASSERT_EQ(world->sequencer.LiveCount(), 0u);
  const std::size_t cached = SequenceFramePool::CachedBytes();
  EXPECT_GT(cached, 0u) << "finished frames wait for reuse";
  runAll();
  EXPECT_EQ(SequenceFramePool::CachedBytes(), cached) << "the second round took no frame from the system";
}

TEST_F(Sequences, TheEndOfFrameStepSeesTheFrameDrawnWhenAsked) {
  struct NullTarget : FrameTarget {
    int draws = 0;
    void DrawFrame(World&) override { ++draws; }
    bool ReadPixels(Texture2D&) override { return true; }
    bool DrawsEveryFrame() const override { return false; }
  } target;
  world->SetFrameTarget(&target);
  Step(3);
  EXPECT_EQ(target.draws, 0) << "an offscreen target draws only when read";
  auto& reader = world->ActiveScene().CreateObject("reader").AddComponent<EndOfFrameReader>();
  reader.StartSequence(reader.Read());
  Step(1);
  EXPECT_TRUE(reader.sawDrawnFrame);
  EXPECT_EQ(target.draws, 1);
  // The target is local to this test while the world belongs to the fixture, so it is detached
  // before it goes out of scope.
  world->SetFrameTarget(nullptr);
}

}  // namespace
}  // namespace nf
