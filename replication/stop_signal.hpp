#pragma once

#include <sql.h>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace bridge::replication {

// The stop of one replication loop, seen by the cycle running on a worker
// thread: checked between blocks of rows, and passed on at once to the
// statements in flight through SQLCancel, so a stop never waits for a copy.
class StopSignal {
 public:
  // Any thread: raises the flag and cancels every registered statement.
  void request();
  bool requested() const { return requested_.load(); }
  // Throws BridgeError "replication interrompue: arret du bridge demande" once requested.
  void throw_if_requested() const;

  // Registers statements for the life of the scope (they must outlive it).
  class Scope {
   public:
    Scope(StopSignal* signal, std::initializer_list<SQLHSTMT> statements);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    StopSignal* signal_;
    std::vector<SQLHSTMT> statements_;
  };

 private:
  std::atomic<bool> requested_{false};
  std::mutex mutex_;
  std::vector<SQLHSTMT> active_;  // guarded by mutex_
};

}  // namespace bridge::replication
