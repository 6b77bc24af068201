#pragma once

#include "forms/vasp/vasp_manager.h"

namespace torvi {

/// Turns the password manager's questions into events for the user interface.
class VaspReporter final : public VaspListener {
 public:
  VaspReporter();
  VaspReporter(const VaspReporter&) = delete;
  VaspReporter& operator=(const VaspReporter&) = delete;
  ~VaspReporter() override;

  bool OnStoreQuery(WideView page_url) override;
  bool OnChooseLogin(const std::vector<WideString>& display_names) override;
  void OnStoreRefused() override;
};

}  // namespace torvi
