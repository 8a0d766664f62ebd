#include "app/InstanceRequests.h"

#include <utility>

#include "app/HandOver.h"

InstanceRequests::InstanceRequests(HandOver* handOver, Host host) : m_handOver(handOver), m_host(std::move(host)) {}

InstanceRequests::~InstanceRequests() { Stop(); }

void InstanceRequests::Start() {
  if (!m_handOver) return;
  // The hand-over calls this with its lock held: it only posts.
  m_handOver->SetTarget([this](const platform::InstanceRequest& request) {
    m_host.postToUi([this, request] { Handle(request); });
  });
}

void InstanceRequests::Stop() {
  if (m_handOver) m_handOver->SetTarget(nullptr);
}

void InstanceRequests::Handle(const platform::InstanceRequest& request) {
  switch (request.kind) {
    case platform::InstanceRequest::Kind::ShowWindow:
      m_host.showWindow();
      break;
    case platform::InstanceRequest::Kind::Message:
      m_host.message(request.message, request.wParam);
      break;
    case platform::InstanceRequest::Kind::Reload:
      m_host.reload();
      break;
  }
}
