#include "replication/stop_signal.hpp"

#include "runtime/core/values.hpp"

#include <sqlext.h>

#include <algorithm>

namespace bridge::replication {

void StopSignal::request() {
  requested_ = true;
  std::lock_guard lock(mutex_);
  for (SQLHSTMT statement : active_) SQLCancel(statement);
}

void StopSignal::throw_if_requested() const {
  if (requested()) throw BridgeError("replication interrompue: arret du bridge demande");
}

StopSignal::Scope::Scope(StopSignal* signal, std::initializer_list<SQLHSTMT> statements)
    : signal_(signal), statements_(statements) {
  if (signal_ == nullptr) return;
  std::lock_guard lock(signal_->mutex_);
  signal_->active_.insert(signal_->active_.end(), statements_.begin(), statements_.end());
}

StopSignal::Scope::~Scope() {
  if (signal_ == nullptr) return;
  std::lock_guard lock(signal_->mutex_);
  for (SQLHSTMT statement : statements_) {
    auto it = std::find(signal_->active_.begin(), signal_->active_.end(), statement);
    if (it != signal_->active_.end()) signal_->active_.erase(it);
  }
}

}  // namespace bridge::replication
