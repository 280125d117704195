#pragma once
// The feedback players the game plays by name (FXManager::Play); the scene carries one of each.
namespace Ravelio::Main::Feedback {

inline constexpr const char* kOnStart = "OnStart";
inline constexpr const char* kOnWin = "OnWin";
inline constexpr const char* kOnLose = "OnLose";
inline constexpr const char* kStop = "Stop";
inline constexpr const char* kSoftVibration = "SoftVibration";
inline constexpr const char* kRigid = "Rigid";
inline constexpr const char* kAll[] = {kOnStart, kOnWin, kOnLose, kStop, kSoftVibration, kRigid};

}  // namespace Ravelio::Main::Feedback
