#include "ui/read_ahead.h"

#include <utility>

#include "sba/sba_file.h"

namespace tarvin {

ReadAhead::ReadAhead(std::string fileName)
    : fileName_(std::move(fileName)), reader_([this] {
          // Taken before the read, as the window takes it: a change made while it reads counts as a change since.
          try {
              identity_ = identityOf(fileName_);
              readAnimation(doc_, fileName_, handed_);
          } catch (...) {
              error_ = std::current_exception();
          }
      })
{ }

ReadAhead::~ReadAhead()
{
    if (reader_.joinable())
        reader_.join();
}

void ReadAhead::take(Animation& doc, DocumentListener& listener, std::optional<FileIdentity>& identity)
{
    taken_ = true;
    reader_.join();
    handed_.replay(listener);
    doc = std::move(doc_);
    identity = identity_;
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

void ReadAhead::Handed::replay(DocumentListener& to) const
{
    for (const Call& call : calls_) {
        switch (call.kind) {
        case Kind::Dimensions: to.dimensionsText(call.text); break;
        case Kind::Loop: to.loopFlag(call.flag); break;
        case Kind::Colours: to.coloursText(call.text); break;
        }
    }
}

}  // namespace tarvin
