/* Added to the linker's own script (-T with INSERT): the compiler's
   identification string, which every object of the compiler's libraries
   and the C runtime carries in .rdata$zzz, left out of the image. */
SECTIONS
{
  /DISCARD/ : { *(.rdata$zzz) }
}
INSERT BEFORE .rdata;
