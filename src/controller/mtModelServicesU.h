#pragma once

// The controller's side of the model's services: the settings' defaults, the
// application title and busy state of the topic parts, the interface language
// and task test of the topics, the paste commands' view reset.

struct TmtAppServices;

// Puts the controller's implementations (alive as long as the program) into
// aServices: AppSettings, Parts, Topics and TopicCommands.
void FillControllerModelServices(TmtAppServices& aServices);
