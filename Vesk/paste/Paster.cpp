/*
 * Clears pending steps, the timing mark, the remembered prompt and the last image, one part after
 * another.
 */
#include "paste/Paster.h"

#include "paste/PasterDelivery.h"
#include "paste/PasterPictures.h"
#include "paste/PasterPrompt.h"
#include "paste/PasterSteps.h"

void Paster::resetForTesting()
{
    PasterSteps::resetForTesting();
    PasterDelivery::startedAt().reset();
    PasterPrompt::forgetPromptForTesting();
    PasterPictures::forgetLastImageForTesting();
}
