#include "host/connection_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace host {
namespace {

using namespace std::chrono_literals;
using Phase = ConnectionTable::Phase;

struct Table {
  std::vector<ConnectionTable::Socket> shut;
  std::vector<ConnectionTable::Socket> sending;  // bytes wait on these
  ConnectionTable table{ConnectionTable::Limits{3, 5, 1s, 4s},
                        [this](ConnectionTable::Socket s) { shut.push_back(s); },
                        [this](ConnectionTable::Socket s) {
                          return std::find(sending.begin(), sending.end(), s) != sending.end();
                        }};
};

TEST(ConnectionTable, PushesOutTheOldestWaitingConnectionWithoutTheToken) {
  Table t;
  const auto now = ConnectionTable::Clock::now();
  auto a = t.table.Admit(1, "127.0.0.1");
  auto b = t.table.Admit(2, "127.0.0.1");
  auto c = t.table.Admit(3, "127.0.0.1");
  t.table.Prove(*a);                                       // the page's own: never pushed out
  t.table.Enter(*b, Phase::Serving, now);                  // being answered: left alone
  EXPECT_TRUE(t.table.Admit(4, "127.0.0.2").has_value());  // another peer has room
  EXPECT_TRUE(t.shut.empty());
  t.sending = {3};                         // c's request is waiting to be read
  auto e = t.table.Admit(5, "127.0.0.1");  // b, c and 5 now: the peer's cap (3)
  t.table.Admit(6, "127.0.0.1");           // pushes out 5, which sent nothing
  EXPECT_EQ(t.shut, (std::vector<ConnectionTable::Socket>{5}));
  t.table.Enter(*c, Phase::Head, now);  // c reads its request
  t.sending = {};
  t.table.Admit(7, "127.0.0.1");  // pushes out 6 (idle), not c
  t.sending = {7};
  t.table.Admit(8, "127.0.0.1");  // none idle with nothing sent: c, still reading
  EXPECT_EQ(t.shut, (std::vector<ConnectionTable::Socket>{5, 6, 3}));
  (void)e;
}

TEST(ConnectionTable, HeadAndBodyMustArriveInTime) {
  Table t;
  const auto now = ConnectionTable::Clock::now();
  auto head = t.table.Admit(1, "p");
  auto body = t.table.Admit(2, "p");
  auto idle = t.table.Admit(3, "p");
  auto serving = t.table.Admit(4, "q");
  t.table.Enter(*head, Phase::Head, now);
  t.table.Enter(*body, Phase::Body, now);
  t.table.Enter(*serving, Phase::Serving, now);
  EXPECT_EQ(t.table.ShutExpired(now + 999ms), 0);
  EXPECT_EQ(t.table.ShutExpired(now + 1s), 1);
  EXPECT_EQ(t.table.ShutExpired(now + 1h), 1);
  EXPECT_EQ(t.shut, (std::vector<ConnectionTable::Socket>{1, 2}));
  // Shut once only, and every one at the end; none admitted after.
  EXPECT_EQ(t.table.ShutExpired(now + 2h), 0);
  t.table.ShutAll();
  EXPECT_EQ(t.shut, (std::vector<ConnectionTable::Socket>{1, 2, 3, 4}));
  EXPECT_FALSE(t.table.Admit(5, "p").has_value());
  t.table.Leave(*idle);
  EXPECT_EQ(t.table.Size(), 3);
}

}  // namespace
}  // namespace host
