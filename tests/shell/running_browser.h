#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/device_robot.h"
#include "support/temporary_device.h"

namespace torvi {

/// Starts the whole browser on the device in use, with this command line and screen, under a robot for its user.
std::unique_ptr<DeviceRobot> StartBrowser(const std::string& command_line, Size screen);

/// The whole browser on a new device, with a robot for its user. It can be quit and started again on the same device.
class RunningBrowser : public testing::Test {
 protected:
  RunningBrowser() = default;
  ~RunningBrowser() override { Quit(); }

  /// With this command line, such as an address; on a screen of this size.
  void Start(const std::string& command_line = "torvi:blank", Size screen = {480, 800});
  void Quit();
  void Restart() {
    Quit();
    Start(command_line_, screen_);
  }
  DeviceRobot& Robot() { return *robot_; }
  /// Waits until `condition` holds on the program's thread.
  bool WaitUntil(const std::function<bool()>& condition) { return robot_->WaitUntil(condition); }
  /// Saves a screenshot under the name, in both sizes when `TORVI_SCREENSHOTS` asks for them.
  void Look(const std::string& name) { robot_->SaveScreenshot(name + "-" + std::to_string(screen_.width)); }

  TemporaryDevice device_;

 private:
  std::string command_line_;
  Size screen_;
  std::unique_ptr<DeviceRobot> robot_;
};

}  // namespace torvi
