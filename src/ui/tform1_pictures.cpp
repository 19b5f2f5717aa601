#include "ui/tform1.h"

namespace tarvin {

void TForm1::new1Click() {}

void TForm1::NewMC601Click() {}

void TForm1::AddFrame1Click() {}

void TForm1::Exportframe1Click() {}

void TForm1::Exportallframes2Click() {}

}  // namespace tarvin
