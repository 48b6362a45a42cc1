// The speech decoder, opened when dictation first starts (see base/OnUse.h). Every
// function of pocketsphinx and sphinxbase the program calls is defined here as a call into it.
#include "base/OnUse.h"
#include "platform/linux/SpeechRecognizerDecoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/err.h>

namespace {
// sphinxbase comes with it as its dependency, and is searched with it.
LibraryOnUse pocketsphinx("libpocketsphinx.so.3", "libpocketsphinx3", "speech recognition");
}

bool SpeechRecognizerDecoder::libraryLoads()
{
    return pocketsphinx.available();
}

VESK_ON_USE(pocketsphinx, int, cmd_ln_free_r, (cmd_ln_t *cmdln), (cmdln))
VESK_ON_USE(pocketsphinx, cmd_ln_t*, cmd_ln_parse_r, (cmd_ln_t *inout_cmdln, arg_t const *defn, int32 argc, char *argv[], int32 strict), (inout_cmdln, defn, argc, argv, strict))
VESK_ON_USE(pocketsphinx, void, err_set_logfp, (FILE *stream), (stream))
VESK_ON_USE(pocketsphinx, arg_t const*, ps_args, (void), ())
VESK_ON_USE(pocketsphinx, int, ps_end_utt, (ps_decoder_t *ps), (ps))
VESK_ON_USE(pocketsphinx, int, ps_free, (ps_decoder_t *ps), (ps))
VESK_ON_USE(pocketsphinx, char const*, ps_get_hyp, (ps_decoder_t *ps, int32 *out_best_score), (ps, out_best_score))
VESK_ON_USE(pocketsphinx, ps_decoder_t*, ps_init, (cmd_ln_t *config), (config))
VESK_ON_USE(pocketsphinx, int, ps_process_raw, (ps_decoder_t *ps, int16 const *data, size_t n_samples, int no_search, int full_utt), (ps, data, n_samples, no_search, full_utt))
VESK_ON_USE(pocketsphinx, int, ps_start_utt, (ps_decoder_t *ps), (ps))
