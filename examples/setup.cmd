@echo off
rem The demo installer's setup program on Windows: shows where the installer
rem started it, with which parameters, and what it finds there.
echo setup.cmd: started in %CD%
echo setup.cmd: parameters: %*
echo setup.cmd: files beside it:
dir /b
echo setup.cmd: readme.txt says:
type readme.txt
pause
