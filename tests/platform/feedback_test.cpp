// Feedback players: the record of plays and the playing window.
#include "platform/feedback.hpp"

#include <gtest/gtest.h>

using engine::Engine;
using engine::FeedbackPlayer;
using engine::FeedbackRecord;

TEST(Feedback, PlaysAreRecordedWithNameFrameAndTime) {
  Engine e;
  auto& rigid =
      e.create_object("Rigid").add_component<FeedbackPlayer>(std::vector<std::string>{"haptic light"}, 0.5f);
  auto& stop = e.create_object("Stop").add_component<FeedbackPlayer>();
  // No name was passed to the player; it takes that of its object.
  EXPECT_EQ(rigid.feedback_name(), "Rigid");

  e.tick(0.25f);
  // One tick has passed, so this play is recorded at frame 1 and time 0.25; the two below come
  // after a second tick, at frame 2 and time 0.5.
  rigid.play();
  e.tick(0.25f);
  stop.play();
  rigid.play();

  // The record is one engine service shared by both players, so their plays stand together in the
  // order of the calls.
  const auto& plays = e.service<FeedbackRecord>().plays();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].name, "Rigid");
  EXPECT_EQ(plays[0].frame, 1u);
  EXPECT_DOUBLE_EQ(plays[0].time, 0.25);
  EXPECT_EQ(plays[1].name, "Stop");
  EXPECT_EQ(plays[1].frame, 2u);
  EXPECT_DOUBLE_EQ(plays[1].time, 0.5);
  EXPECT_EQ(e.service<FeedbackRecord>().count("Rigid"), 2u);
  EXPECT_EQ(rigid.play_count(), 2);
}

TEST(Feedback, IsPlayingForItsDurationAndARePlayRestarts) {
  Engine e;
  auto& p =
      e.create_object("OnWin").add_component<FeedbackPlayer>(std::vector<std::string>{"sound win"}, 0.5f);
  EXPECT_FALSE(p.is_playing());
  p.play();
  // The first play lasts from 0 to 0.5, and 0.25 lies inside it.
  e.tick(0.25f);
  EXPECT_TRUE(p.is_playing());
  p.play();  // at 0.25: now plays until 0.75
  // At 0.5 the first play alone would be over; the restart keeps the player going.
  e.tick(0.25f);
  EXPECT_TRUE(p.is_playing());
  // The end of the window is not part of it: at exactly 0.75 the player has stopped.
  e.tick(0.25f);
  EXPECT_FALSE(p.is_playing());
}

TEST(Feedback, ADisabledOrInactivePlayerDoesNotPlay) {
  Engine e;
  auto& off = e.create_object("Off").add_component<FeedbackPlayer>();
  off.set_enabled(false);
  auto& hidden_object = e.create_object("Hidden");
  auto& hidden = hidden_object.add_component<FeedbackPlayer>();
  // The component itself stays enabled here; the inactive object alone is enough to stop the play
  // and keep it out of the record.
  hidden_object.set_active(false);
  off.play();
  hidden.play();
  EXPECT_TRUE(e.service<FeedbackRecord>().plays().empty());
  EXPECT_FALSE(off.is_playing());
}

TEST(Feedback, AFullRecordKeepsTheLatestPlaysOldestFirst) {
  Engine e;
  auto& record = e.service<FeedbackRecord>();
  const std::size_t n = FeedbackRecord::kCapacity;
  // Three more plays than fit: frames 0, 1 and 2 are dropped, so the oldest one kept is frame 3,
  // an "Odd" one. Names alternate, so with an even capacity each name holds half of the record.
  for (std::uint64_t frame = 0; frame < n + 3; ++frame) record.add(frame % 2 ? "Odd" : "Even", frame, 0);

  const auto plays = record.plays();
  ASSERT_EQ(plays.size(), n);
  EXPECT_EQ(plays[0].frame, 3u);
  EXPECT_EQ(plays[0].name, "Odd");
  EXPECT_EQ(plays[n - 1].frame, n + 2);
  std::uint64_t expected = 3;
  for (const auto& play : plays) EXPECT_EQ(play.frame, expected++);
  EXPECT_EQ(expected, n + 3);
  EXPECT_EQ(record.count("Odd"), n / 2);
  // The total also counts the dropped plays, unlike count, which looks at the kept ones.
  EXPECT_EQ(record.total(), n + 3);

  // Clearing resets the total as well, and the next play is again the first of the list.
  record.clear();
  record.add("After", 9, 0);
  ASSERT_EQ(record.plays().size(), 1u);
  EXPECT_EQ(record.plays()[0].name, "After");
  EXPECT_EQ(record.total(), 1u);
}
