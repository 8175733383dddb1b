/* Loaded modules in the browser build: a wasm module has no program headers to list, so the
 * walk over them finds none. */
#ifndef SUSHI_WASI_LINK_H
#define SUSHI_WASI_LINK_H

#define __NEED_size_t
#include <bits/alltypes.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
typedef uint32_t ElfW_Addr;
#define ElfW(type) Elf32_##type
typedef uint32_t Elf32_Addr;
typedef uint16_t Elf32_Half;
typedef uint32_t Elf32_Word;
typedef uint32_t Elf32_Off;
typedef struct {
    Elf32_Word p_type;
    Elf32_Off p_offset;
    Elf32_Addr p_vaddr, p_paddr;
    Elf32_Word p_filesz, p_memsz, p_flags, p_align;
} Elf32_Phdr;
#define PT_LOAD 1
struct dl_phdr_info {
    Elf32_Addr dlpi_addr;
    const char *dlpi_name;
    const Elf32_Phdr *dlpi_phdr;
    Elf32_Half dlpi_phnum;
};
int dl_iterate_phdr(int (*)(struct dl_phdr_info *, size_t, void *), void *);
#ifdef __cplusplus
}
#endif

#endif
